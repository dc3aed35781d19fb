// The layout reader on arbitrary file contents: no field may overrun or lose its terminator.
#include "core/LayoutReader.h"
#include "tests/fuzz/FuzzInput.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::FILE* file = openInput(data, size);
    if (!file)
        return 0;
    auto table = std::make_unique<ControlTable>();
    readLayout(file, *table);
    std::fclose(file);
    for (const ControlSlot& slot : table->slots) {
        requireTerminated(slot.name);
        requireTerminated(slot.typeName);
        requireTerminated(slot.description);
        if (slot.kind != kKindPlain && slot.kind != kKindMenu)
            __builtin_trap();
    }
    return 0;
}
