// SPDX-License-Identifier: MIT
#include "core/LayoutReader.h"

#include "platform/os/PathJoin.h"
#include "platform/os/TextScanner.h"

namespace {

// The fields of one record. One instance lives through a whole reading, so a short record
// keeps the previous record's values in the fields it does not yield. Before the first record
// the fields hold a fresh slot's descriptor (cc, min and max 0, rand 1), so that a short first
// record leaves what it does not yield as a fresh slot has it.
struct LayoutRecord {
    int32_t slot = 0;
    char name[kSlotNameSize] = "Undefined";
    char typeName[kSlotTypeNameSize] = "None";
    int32_t page = 0;
    int32_t x = 100;
    int32_t y = 100;
    char description[kSlotDescriptionSize] = "";
    int32_t cc = 0;
    int32_t min = 0;
    int32_t max = 0;
    int32_t rand = 1;

    static constexpr int kFieldCount = 11;

    // Reads the next record; answers how many fields matched, as scanf counts them.
    int read(TextScanner& in) {
        int fields = 0;
        if (!in.readInt(&slot))
            return fields;
        ++fields;
        if (!in.readWord(name, sizeof name))
            return fields;
        ++fields;
        if (!in.readWord(typeName, sizeof typeName))
            return fields;
        ++fields;
        for (int32_t* field : {&page, &x, &y}) {
            if (!in.readInt(field))
                return fields;
            ++fields;
        }
        in.skipSpace();
        if (!in.readUntil('$', description, sizeof description))
            return fields;
        ++fields;
        if (!in.expect('$'))
            return fields;
        for (int32_t* field : {&cc, &min, &max, &rand}) {
            if (!in.readInt(field))
                return fields;
            ++fields;
        }
        in.skipSpace();
        return fields;
    }

    void applyTo(ControlTable& table) const {
        if (slot < 0 || slot >= kNumControlSlots)
            return;
        table.slots[slot].setFromLayout(name, typeName, page, x, y, description, cc,
                                        static_cast<float>(min), static_cast<float>(max),
                                        rand == 1);
    }
};

} // namespace

void readLayout(std::FILE* stream, ControlTable& table) {
    TextScanner in(stream);
    LayoutRecord record;
    for (;;) {
        const int fields = record.read(in);
        if (fields == 0)
            return;
        record.applyTo(table);
        if (fields < LayoutRecord::kFieldCount)
            return;
    }
}

bool loadLayout(ControlTable& table, const char* baseDirectory) {
    char path[kMaxPath];
    if (!joinPath(path, baseDirectory, {kSkinsFolderName, kLayoutFileName}))
        return false;
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return false;
    // The scanner reads in blocks of its own: no stream buffer, and no file-system query for one.
    std::setvbuf(file, nullptr, _IONBF, 0);
    readLayout(file, table);
    std::fclose(file);
    return true;
}
