#!/usr/bin/env python3
"""Writes the inputs of faults found by hand into the regression folders,
beside those libFuzzer found (crash-*, timeout-*, copied from artifacts/).
Each ran into a hang or was read in part before the readers were mended."""

import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent

rpc = b'<SETTING ID="glb_rpc" Value="1"/>'
settings = {
    "instruction-then-text": b"<OTLSETTINGS><?x?>b</OTLSETTINGS>",
    "unquoted-value": b"<OTLSETTINGS>" + rpc + b'<SETTING ID="glb_stt" Value=0/><SETTING ID="glb_svu" Value="0"/></OTLSETTINGS>',
    "root-closed-part-way": b"<OTLSETTINGS>" + rpc + b'</OTLSETTINGS><SETTING ID="glb_stt" Value="0"/></OTLSETTINGS>',
    "second-root": b"<OTLSETTINGS>" + rpc + b'</OTLSETTINGS><OTLSETTINGS><SETTING ID="glb_stt" Value="0"/></OTLSETTINGS>',
    "overlong-utf8": b"<OTLSETTINGS>" + rpc + b'<SETTING ID="glb_stt" Value="0">\xc0\xbc</SETTING></OTLSETTINGS>',
}

lop = b'<PARAM ID="Spr_LoP" CC="7" Channel="1" Min="0" Max="127"/>'
midimap = {
    "instruction-then-text": b"<OTLMIDIMAP><?x?>b" + lop + b"</OTLMIDIMAP>",
    "unquoted-value": b"<OTLMIDIMAP>" + lop + b'<PARAM ID="Spr_HiP" CC=8 Channel="1"/><PARAM ID="Spr_Dcy" CC="9"/></OTLMIDIMAP>',
    "encoded-surrogate": b"<OTLMIDIMAP>" + lop + b'<PARAM ID="Spr_HiP" CC="8">\xed\xa0\x80</PARAM></OTLMIDIMAP>',
}


def state_block(xml):
    return struct.pack("<II", 0x21324356, len(xml)) + xml + b"\0"


def state_xml(middle):
    params = b"".join(b'<PARAM ID="%s" ValueFloat="0.0" ValueMidi="%d">x</PARAM>' % (name, value)
                      for name, value in ((b"Spr_LoP", 10), (b"Dig_LSh", 20), (b"Routing", 2)))
    return b'<?xml version="1.0" encoding="UTF-8"?> <OTLPRESET><PROGRAM NAME="Other" NUMBER="3"/>' + middle + params + b"</OTLPRESET>"


state = {
    "instruction-then-text": state_block(state_xml(b"<?x?>b")),
    "unquoted-value": state_block(state_xml(b'<PARAM ID="Spr_HiP" ValueMidi=3 x="1"/>')),
    "root-closed-part-way": state_block(state_xml(b"</OTLPRESET>")),
    "second-root": state_block(state_xml(b"") + b"<OTLPRESET/>"),
    "overlong-utf8-in-name": state_block(state_xml(b"").replace(b'NAME="Other"', b'NAME="Oth\xc1\xa5r"')),
}

for folder, inputs in (("settings", settings), ("midimap", midimap), ("state", state)):
    (here / folder).mkdir(exist_ok=True)
    for name, data in inputs.items():
        (here / folder / ("known-" + name)).write_bytes(data)
