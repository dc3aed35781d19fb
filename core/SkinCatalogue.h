// SPDX-License-Identifier: MIT
// The skin catalogue: in which directory the skins folder lies, which skins exist (the skin
// list file skindex.txt) and which one is current (remembered in the machine-wide settings
// store). It is filled once, by the plug-in constructor, and only read afterwards.
//
// The skin list holds records of three integers and a name ("%d %d %d %s\n"): the skin's colour
// as red, green and blue (their low 8 bits), then the name of its folder in "KestraSkins".
#pragma once

#include "platform/os/ModulePath.h"

#include <cstdint>
#include <cstdio>

constexpr const char* kSkinsFolderName = "KestraSkins";
constexpr const char* kSkinListFileName = "skindex.txt";
constexpr const char* kSkinRegistryKey = "Software\\Quenfield\\Kestra";
constexpr const char* kSkinRegistryValue = "iCurSkin";
constexpr int kMaxSkins = 64;
constexpr int kSkinNameSize = 64;

// The built-in base directory used before the settings store knows the skin (a build setting,
// ending with the path separator; on Linux "~/" stands for the running user's home).
extern const char* const kSkinFallbackDirectory;

struct SkinColour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t unused;
};

class SkinCatalogue {
public:
    explicit SkinCatalogue(const char* fallbackDirectory = kSkinFallbackDirectory)
        : fallbackDirectory(fallbackDirectory) {}

    // Fills the catalogue: the base directory (the module's own directory once the settings key
    // exists; before, the fallback directory when it holds a skins folder, else the module's
    // own), the skin list and the current skin.
    void LoadSkins();
    // Makes entry index current and stores the index in the settings store, unless the store
    // already holds that index's text as LoadSkins read it; an index outside the list changes
    // nothing.
    void SetSkin(int index);

    char baseDirectory[kMaxPath] = {};
    int32_t skinCount = 0;
    int32_t currentSkin = 0;
    char currentSkinName[kMaxPath] = {};
    char skinNames[kMaxSkins][kSkinNameSize] = {};
    SkinColour skinColours[kMaxSkins] = {};

    // Appends the records of a skin list to the entries, up to kMaxSkins of them; the first
    // short record, or one whose name has fewer than two characters, ends the list.
    void readSkinList(std::FILE* stream);

private:
    // The base directory: the module's own, or the built-in one when it holds the skins folder.
    void useModuleDirectory();
    void useFallbackDirectory();
    void rememberStoredIndex(const char* text, uint32_t length);

    static constexpr int kStoredIndexSize = 16; // room for any "%d" text of a 32-bit index

    const char* fallbackDirectory;
    // The index text the settings store held when LoadSkins read it; storedIndexLength is -1
    // when it held none (or text longer than any index is written).
    char storedIndex[kStoredIndexSize] = {};
    int32_t storedIndexLength = -1;
};

// The stored skin index: text of the given length, not necessarily terminated, read as strtol
// reads it with base 0 (white space, sign, "0x" hexadecimal, leading-0 octal, else decimal),
// stopping at the first character that does not fit and held to the 32-bit range.
int32_t parseSkinIndex(const char* text, std::size_t length);
