// Value mapping of the control slots and the table's control bookkeeping.
#include "shell/ControlTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void makeMenu(ControlSlot& slot) {
    slot.setFromLayout("Mode", "Menu", 0, 1, 2, "a,b,c", 0, 0.0f, 2.0f, true);
}

TEST(ControlSlotTest, MenuSlotsMapByEntryAndPlainSlotsByIdentity) {
    const struct {
        bool menu;
        float value;
        float mapped;
    } cases[] = {
        {true, 0.015625f, 2.0f}, {true, 0.0f, 0.0f},   {true, 1.0f, 128.0f},
        {false, 0.7f, 0.7f},     {false, 0.0f, 0.0f},  {false, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        ControlSlot slot;
        if (c.menu)
            makeMenu(slot);
        slot.setValue(c.value);
        EXPECT_EQ(slot.normalized(), c.value);
        EXPECT_EQ(slot.mapped(), c.mapped) << "value " << c.value << " menu " << c.menu;
        EXPECT_EQ(slot.normalizedFromMapped(c.mapped), c.value);
    }
}

TEST(ControlSlotTest, SetFromLayoutLeavesValuesAndANullDescriptionAlone) {
    ControlSlot slot;
    slot.setValue(0.5f);
    slot.setFromLayout("A", "Knob", 0, 1, 2, "first", 0, 0.0f, 1.0f, true);
    slot.setFromLayout("B", "Menu", 3, 4, 5, nullptr, 6, 7.0f, 8.0f, false);
    EXPECT_STREQ(slot.name, "B");
    EXPECT_STREQ(slot.description, "first");
    EXPECT_EQ(slot.kind, kKindMenu);
    EXPECT_EQ(slot.page, 3);
    EXPECT_EQ(slot.cc, 6);
    EXPECT_TRUE(slot.noRandom);
    EXPECT_EQ(slot.mapped(), 0.5f) << "not recomputed when the kind changes";
}

TEST(ControlTableTest, NormalizedFromMappedServesOnlyTheParameterSlots) {
    auto table = std::make_unique<ControlTable>();
    makeMenu(table->slots[9]);
    makeMenu(table->slots[10]);
    EXPECT_EQ(table->normalizedFromMapped(9, 2.0f), 0.015625f);
    EXPECT_EQ(table->normalizedFromMapped(0, 0.3f), 0.3f);
    for (int32_t index : {10, -1, 250})
        EXPECT_EQ(table->normalizedFromMapped(index, 2.0f), 0.0f) << index;
}

TEST(ControlTableTest, AttachIgnoresBadIndicesAndDetachForgetsEveryControl) {
    auto table = std::make_unique<ControlTable>();
    // The table only stores the pointers here; no value is set, so nothing dereferences them.
    CControl* control = reinterpret_cast<CControl*>(table.get());
    table->attachControl(0, control);
    table->attachControl(249, control);
    table->attachControl(250, control);
    table->attachControl(-1, control);
    int attached = 0;
    for (const ControlSlot& slot : table->slots)
        attached += slot.attached() == control;
    EXPECT_EQ(attached, 2);
    table->detachControls();
    for (const ControlSlot& slot : table->slots)
        EXPECT_EQ(slot.attached(), nullptr);
}

} // namespace
