// The module's VST3 factory as a host reads it before creating anything:
// vendor, the three classes in order, their names, sub-categories and versions.

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <string>

namespace
{
using GetFactoryFunction = Steinberg::IPluginFactory* (*) ();
using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*) ();

// Opens the bundle's shared object the way a Linux VST3 host does.
class LoadedModule
{
public:
    // RTLD_NOW makes unresolved symbols fail at dlopen rather than on first use. The path is the
    // x86_64 Linux binary inside the bundle.
    LoadedModule()
    {
        const std::string path = std::string (OSTRILON_BUNDLE_PATH) + "/Contents/x86_64-linux/Ostrilon.so";
        handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        // Records whether ModuleEntry succeeded; the destructor calls ModuleExit only when it did.
        if (auto entry = reinterpret_cast<ModuleEntryFunction> (dlsym (handle, "ModuleEntry")))
            entered = entry (handle);
        // The factory is fetched even after a failed entry, but the test asserts entered before
        // using it.
        if (auto getFactory = reinterpret_cast<GetFactoryFunction> (dlsym (handle, "GetPluginFactory")))
            factory = getFactory();
    }

    // Tears down in reverse order: the factory is released before ModuleExit and dlclose, while
    // the library holding its code is still loaded.
    ~LoadedModule()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
        {
            if (auto exitModule = reinterpret_cast<ModuleExitFunction> (dlsym (handle, "ModuleExit")))
                exitModule();
        }
        if (handle != nullptr)
            dlclose (handle);
    }

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};
} // namespace

TEST (ModuleFactory, VendorAndClassesAsAHostReadsThem)
{
    LoadedModule module;
    // dlerror reports why dlopen failed.
    ASSERT_NE (module.handle, nullptr) << dlerror();
    ASSERT_TRUE (module.entered);
    ASSERT_NE (module.factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Wendlowe");
    EXPECT_STREQ (info.email, "");

    // Debian's JUCE 7.0.5 predates the compatibility class; it exports these two.
    const char* const categories[] = { "Audio Module Class", "Component Controller Class" };
    // Checked before the loop reads indices 0 and 1.
    ASSERT_EQ (module.factory->countClasses(), 2);

    Steinberg::IPluginFactory2* factory2 = nullptr;
    const Steinberg::TUID factory2Id = INLINE_UID (0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    // A successful query hands back a counted reference, which is released at the end of the test.
    ASSERT_EQ (module.factory->queryInterface (factory2Id, reinterpret_cast<void**> (&factory2)), Steinberg::kResultOk);
    ASSERT_NE (factory2, nullptr);

    for (Steinberg::int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        Steinberg::PClassInfo2 classInfo;
        // Class indices must follow the order of categories: the audio module first, then the
        // controller.
        ASSERT_EQ (factory2->getClassInfo2 (i, &classInfo), Steinberg::kResultOk);
        EXPECT_STREQ (classInfo.category, categories[i]);
        EXPECT_STREQ (classInfo.name, "Ostrilon");
        EXPECT_STREQ (classInfo.version, "1.0.2");
        EXPECT_STREQ (classInfo.vendor, "Wendlowe");
        // Debian's JUCE 7.0.5 carries VST3 SDK 3.7.2.
        EXPECT_STREQ (classInfo.sdkVersion, "VST 3.7.2");
        EXPECT_STREQ (classInfo.subCategories, "Fx|Reverb|Stereo");
    }
    factory2->release();
}
