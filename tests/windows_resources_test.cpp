// The resources built into report-filter.exe, read back through the Windows
// API as Explorer and the loader read them: the version resource, which must
// carry the project's version, and the application manifest.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#ifndef REPORT_FILTER_PROGRAM
#error "REPORT_FILTER_PROGRAM names the program under test"
#endif

namespace {

// Returns the program's path as Windows names it.
std::wstring program_path() {
    return std::filesystem::absolute(REPORT_FILTER_PROGRAM).wstring();
}

// Returns the program's whole version resource; empty when it has none.
std::vector<char> version_resource() {
    const std::wstring path = program_path();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<char> data(size);
    if (GetFileVersionInfoW(path.c_str(), 0, size, data.data()) == 0)
        return {};
    return data;
}

// Returns the string `name` of the U.S. English, UTF-16 string table in a
// version resource, in UTF-8; "(missing)" when there is none.
std::string version_string(std::vector<char>& resource, const std::wstring& name) {
    const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(resource.data(), key.c_str(), &value, &length) == 0 || value == nullptr)
        return "(missing)";
    std::wstring wide(static_cast<const wchar_t*>(value));
    std::string narrow;
    for (const wchar_t c : wide)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}

// Returns the text of the manifest the loader applies to the program (the
// RT_MANIFEST resource numbered 1); empty when there is none.
std::string manifest() {
    HMODULE module = LoadLibraryExW(program_path().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
        return {};
    std::string text;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found != nullptr) {
        HGLOBAL loaded = LoadResource(module, found);
        const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (bytes != nullptr)
            text.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

TEST(WindowsResources, TheFixedVersionIsTheProjectVersion) {
    std::vector<char> resource = version_resource();
    ASSERT_FALSE(resource.empty()) << "report-filter.exe has no version resource";
    void* value = nullptr;
    UINT length = 0;
    ASSERT_NE(VerQueryValueW(resource.data(), L"\\", &value, &length), 0);
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD most = MAKELONG(REPORT_FILTER_VERSION_MINOR, REPORT_FILTER_VERSION_MAJOR);
    const DWORD least = MAKELONG(0, REPORT_FILTER_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, most);
    EXPECT_EQ(fixed->dwFileVersionLS, least);
    EXPECT_EQ(fixed->dwProductVersionMS, most);
    EXPECT_EQ(fixed->dwProductVersionLS, least);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(WindowsResources, TheStringsNameTheProgramAndItsVersion) {
    std::vector<char> resource = version_resource();
    ASSERT_FALSE(resource.empty()) << "report-filter.exe has no version resource";
    const struct {
        const wchar_t* name;
        std::string value;
    } strings[] = {
        {L"FileVersion", REPORT_FILTER_VERSION},
        {L"ProductVersion", REPORT_FILTER_VERSION},
        {L"ProductName", "report-filter"},
        {L"OriginalFilename", "report-filter.exe"},
        {L"InternalName", "report-filter"},
        {L"FileDescription", "report-filter: shorter copies of survey modelling reports"},
    };
    for (const auto& s : strings) {
        const std::wstring name = s.name;
        EXPECT_EQ(version_string(resource, name), s.value)
            << std::string(name.begin(), name.end());
    }
}

TEST(WindowsResources, TheManifestAsksForNoElevationAndAllowsLongPaths) {
    const std::string text = manifest();
    ASSERT_FALSE(text.empty()) << "report-filter.exe has no manifest";
    const char* const parts[] = {
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        // Windows 10 and 11, 8.1, 8 and 7.
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
        "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",
        "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",
        "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",
        "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
        "</longPathAware>",
    };
    for (const char* part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

}  // namespace
