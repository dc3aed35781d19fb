// SPDX-License-Identifier: MIT
#include "core/SkinCatalogue.h"

#include "core/SkinFallbackDirectory.h"

#include "platform/os/PathJoin.h"
#include "platform/os/Registry.h"
#include "platform/os/TextScanner.h"
#include "platform/os/UserFolders.h"

#include <algorithm>
#include <cstring>
#include <limits>

static_assert(sizeof(KESTRA_SKIN_FALLBACK_DIR) <= kMaxPath,
              "the fallback directory must fit a path");
const char* const kSkinFallbackDirectory = KESTRA_SKIN_FALLBACK_DIR;

namespace {

// The longest stored index text read; a longer value counts as unreadable.
constexpr uint32_t kSkinIndexTextSize = 256;

constexpr SkinColour kDefaultSkinColour{204, 255, 84, 0};

template <std::size_t N> void copyCut(char (&field)[N], const char* text) {
    const std::size_t length = std::min(std::strlen(text), N - 1);
    std::memcpy(field, text, length);
    field[length] = 0;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of c as a digit of the base, or -1 when it is none.
int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'z')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Whether the module lies in a bundle's Contents/<platform>/ folder.
bool moduleInBundle() {
    char directory[kMaxPath];
    copyCut(directory, gModulePath);
    cutAfterLastSeparator(directory);
    char resources[kMaxPath];
    copyCut(resources, directory);
    useBundleResources(resources);
    return std::strcmp(resources, directory) != 0;
}

} // namespace

int32_t parseSkinIndex(const char* text, std::size_t length) {
    std::size_t i = startsWithByteOrderMark(text, length) ? kByteOrderMarkSize : 0;
    while (i < length && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < length && text[i] == '0') {
        base = 8;
        // "0x" counts as the hexadecimal prefix only when a hexadecimal digit follows it;
        // otherwise the 0 alone is the number.
        if (i + 2 < length && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
            digitValue(text[i + 2], 16) >= 0) {
            base = 16;
            i += 2;
        }
    }
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < length && digitValue(text[i], base) >= 0; ++i) {
        if (magnitude <= kLimit)
            magnitude = magnitude * base + digitValue(text[i], base);
    }
    if (negative)
        return static_cast<int32_t>(magnitude >= kLimit ? -kLimit : -magnitude);
    return static_cast<int32_t>(magnitude >= kLimit ? kLimit - 1 : magnitude);
}

void SkinCatalogue::readSkinList(std::FILE* stream) {
    TextScanner in(stream);
    while (skinCount < kMaxSkins) {
        int32_t red = 0, green = 0, blue = 0;
        char name[kSkinNameSize];
        if (!in.readInt(&red) || !in.readInt(&green) || !in.readInt(&blue) ||
            !in.readWord(name, sizeof name))
            return;
        in.skipSpace();
        if (std::strlen(name) < kMinSkinNameLength)
            return;
        copyCut(skinNames[skinCount], name);
        skinColours[skinCount] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                  static_cast<uint8_t>(blue), 0};
        ++skinCount;
    }
}

void SkinCatalogue::LoadSkins() {
    skinCount = 0;
    currentSkin = 0;
    storedIndexLength = -1;
    char text[kSkinIndexTextSize];
    uint32_t length = 0;
    const StoredValue stored =
        readStoredValue(kSkinRegistryKey, kSkinRegistryValue, text, sizeof text, &length);
    if (stored == StoredValue::kNoKey) {
        // Before the store knows a skin: the built-in directory and the single default skin.
        useFallbackDirectory();
    } else {
        useModuleDirectory();

        char path[kMaxPath];
        if (joinPath(path, baseDirectory, {kSkinsFolderName, kSkinListFileName})) {
            if (std::FILE* list = std::fopen(path, "r")) {
                // The scanner reads in blocks of its own: no stream buffer, and no file-system
                // query for one.
                std::setvbuf(list, nullptr, _IONBF, 0);
                readSkinList(list);
                std::fclose(list);
            }
        }

        if (stored == StoredValue::kRead) {
            currentSkin = parseSkinIndex(text, length);
            rememberStoredIndex(text, length);
        }
    }

    if (skinCount == 0) {
        copyCut(skinNames[0], kDefaultSkinName);
        skinColours[0] = kDefaultSkinColour;
        skinCount = 1;
        currentSkin = 0;
    }
    // A stored index outside the list selects the first entry, so that the editor always has
    // a skin folder to load; the store is then rewritten with 0.
    if (currentSkin < 0 || currentSkin >= skinCount)
        currentSkin = 0;
    SetSkin(currentSkin);
}

// The text up to its length or its first NUL: a Windows ANSI query may count a terminator of
// its own.
void SkinCatalogue::rememberStoredIndex(const char* text, uint32_t length) {
    length = static_cast<uint32_t>(strnlen(text, length));
    if (length >= kStoredIndexSize) {
        storedIndexLength = -1;
        return;
    }
    std::memcpy(storedIndex, text, length);
    storedIndexLength = static_cast<int32_t>(length);
}

// A module in a bundle (VST 3) keeps its skins in the bundle's resources. The module path is
// only read: instances are constructed on several threads at once.
void SkinCatalogue::useModuleDirectory() {
    copyCut(baseDirectory, gModulePath);
    cutAfterLastSeparator(baseDirectory);
    useBundleResources(baseDirectory);
}

// The built-in directory is resolved for the user running the instance ("~/" is that user's
// home), not for whoever built the module. Where it holds no skins folder (another account,
// another machine, a module copied anywhere but there), the skins beside the module serve
// instead, so that the very first instance has its layout and a complete editor. A module
// whose own path is unknown keeps the built-in directory. A module in a bundle carries its skins
// with it: it always takes its bundle's.
void SkinCatalogue::useFallbackDirectory() {
    if (moduleInBundle()) {
        useModuleDirectory();
        return;
    }
    char resolved[kMaxPath];
    if (!expandUserHome(resolved, fallbackDirectory))
        copyCut(resolved, fallbackDirectory);
    char skinsFolder[kMaxPath];
    const bool holdsSkins =
        joinPath(skinsFolder, resolved, {kSkinsFolderName}) && isDirectory(skinsFolder);
    if (holdsSkins || gModulePath[0] == '\0')
        copyCut(baseDirectory, resolved);
    else
        useModuleDirectory();
}

void SkinCatalogue::SetSkin(int index) {
    if (index < 0 || index >= skinCount)
        return;
    char text[kStoredIndexSize];
    const int length = std::snprintf(text, sizeof text, "%d", index);
    // Every instance selects a skin, most often the one already stored: writing it again would
    // cost each instance a file (or registry) write and wake whoever watches the store.
    const bool stored = storedIndexLength == length &&
                        std::memcmp(storedIndex, text, static_cast<std::size_t>(length)) == 0;
    RegistryKey key;
    if (!stored && key.createForSet(kSkinRegistryKey) &&
        key.setStringValue(kSkinRegistryValue, text, static_cast<uint32_t>(length)))
        rememberStoredIndex(text, static_cast<uint32_t>(length));
    currentSkin = index;
    copyCut(currentSkinName, skinNames[index]);
}
