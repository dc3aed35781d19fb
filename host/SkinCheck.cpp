// SPDX-License-Identifier: MIT
#include "host/SkinCheck.h"

#include "host/EditorSnapshot.h"
#include "host/PluginSession.h"
#include "host/RenderError.h"
#include "host/ScopedVariable.h"
#include "host/SkinBitmaps.h"

#include "core/SkinCatalogue.h"
#include "platform/gui/BmpDecoder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSkinsFolder = "KestraSkins";
constexpr const char* kLayoutFile = "param.txt";
constexpr const char* kStagedSkinName = "Checked";

// A folder under the system's temporary folder, removed with everything in it.
class StagingFolder {
public:
    StagingFolder() {
        std::string pattern = (fs::temp_directory_path() / "kestra-skin-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw RenderError("cannot make a folder to try the skin in");
        root = pattern;
    }
    ~StagingFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    fs::path root;
};

// The folder's own name, as skindex.txt would have to list it ("MySkin/" is "MySkin").
std::string listedName(const std::string& folder) {
    fs::path path = fs::path(folder).lexically_normal();
    if (path.filename().empty())
        path = path.parent_path();
    return fs::absolute(path).filename().string();
}

fs::path layoutFor(const fs::path& skin, const fs::path& plugin) {
    const fs::path own = skin.parent_path() / kLayoutFile;
    if (fs::is_regular_file(own))
        return own;
    return plugin.parent_path() / kSkinsFolder / kLayoutFile;
}

} // namespace

std::vector<std::string> skinFolderProblems(const std::string& folder) {
    if (!fs::is_directory(folder))
        return {folder + " is not a folder"};
    std::vector<std::string> problems;
    if (std::string name = listedName(folder); !skinListNameProblem(name).empty())
        problems.push_back("the folder name \"" + name +
                           "\" cannot be listed: " + skinListNameProblem(name));
    for (const SkinBitmapEntry& bitmap : kSkinBitmaps) {
        const fs::path path = fs::path(folder) / bitmap.file;
        if (!fs::exists(path)) {
            problems.push_back(std::string(bitmap.file) + " is missing");
            continue;
        }
        const Surface picture = loadBmpFile(path.c_str());
        if (picture.width() == 0) {
            problems.push_back(std::string(bitmap.file) +
                               " does not load: not an uncompressed, bit-field or run-length "
                               "(RLE8, RLE4) BMP of at most 4096 x 4096 pixels, or cut short");
            continue;
        }
        if (picture.width() != bitmap.width || picture.height() != bitmap.height)
            problems.push_back(std::string(bitmap.file) + " is " + std::to_string(picture.width()) +
                               " x " + std::to_string(picture.height()) +
                               " pixels; the layout is "
                               "drawn for " +
                               std::to_string(bitmap.width) + " x " +
                               std::to_string(bitmap.height));
    }
    return problems;
}

void writeEditorWithSkin(const std::string& pluginPath, const std::string& folder,
                         AtomicOutputFile& picture) {
    const fs::path plugin = fs::absolute(pluginPath);
    const fs::path skin = fs::absolute(folder);
    StagingFolder staging;
    std::error_code error;
    const fs::path module = staging.root / plugin.filename();
    fs::copy_file(plugin, module, error);
    if (error)
        throw RenderError("cannot copy the plug-in " + pluginPath + ": " + error.message());
    const fs::path skins = staging.root / kSkinsFolder;
    fs::create_directories(skins);
    fs::copy_file(layoutFor(skin, plugin), skins / kLayoutFile, error);
    if (error)
        throw RenderError("no layout (" + std::string(kLayoutFile) +
                          ") beside the skin or the "
                          "plug-in: " +
                          error.message());
    fs::create_directory_symlink(skin, skins / kStagedSkinName);
    std::ofstream(skins / "skindex.txt") << "204 255 84 " << kStagedSkinName << "\n";
    // The plug-in's key in a settings store of its own: the plug-in then reads its layout and
    // skins from beside its module, and the first skin of the list is the current one.
    const fs::path config = staging.root / "config";
    fs::create_directories(config / "registry" / "HKEY_LOCAL_MACHINE" / "Software" / "Quenfield" /
                           "Kestra");
    const ScopedVariable settings("XDG_CONFIG_HOME", config.string());
    PluginSession session(module.string(), 44100, 512);
    if (!session.isKestra())
        throw RenderError("--check-skin needs Kestra; " + pluginPath + " is another plug-in");
    writeEditorSnapshot(session.host(), picture);
}
