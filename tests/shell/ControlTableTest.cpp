// SPDX-License-Identifier: MIT
// Value mapping of the control slots and the table's control bookkeeping.
#include "core/ControlTable.h"

#include "platform/gui/CControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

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
        {true, 0.015625f, 2.0f}, {true, 0.0f, 0.0f},  {true, 1.0f, 128.0f},
        {false, 0.7f, 0.7f},     {false, 0.0f, 0.0f}, {false, 1.0f, 1.0f},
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

TEST(ControlTableTest, AParameterChangeMarksItsSlotAndFeedsTheEngineButNoControl) {
    auto table = std::make_unique<ControlTable>();
    EngineInputs inputs;
    table->feedEngine(&inputs);
    CControl menu(CRect(0, 0, 10, 10), nullptr, 7);
    makeMenu(table->slots[7]);
    table->attachControl(7, &menu);
    table->setParameter(7, 0.015625f);
    table->setParameter(3, 0.4f);
    table->setParameter(1, 0.7f);
    EXPECT_EQ(menu.getValue(), 0.0f) << "controls are the editor's to write";
    EXPECT_EQ(table->takeChangedParameters(), (1u << 7) | (1u << 3) | (1u << 1));
    EXPECT_EQ(table->takeChangedParameters(), 0u) << "taking the marks clears them";
    EXPECT_EQ(inputs.get(EngineInput::FilterType), 2.0f) << "the mapped value";
    EXPECT_EQ(inputs.get(EngineInput::Position), 0.4f);
    EXPECT_EQ(table->slots[1].normalized(), 0.7f);
    for (int32_t index : {-1, 10, 249}) {
        table->setParameter(index, 0.5f);
        EXPECT_EQ(table->takeChangedParameters(), 0u) << index;
    }
    EXPECT_EQ(table->slots[249].normalized(), 0.0f);
}

TEST(ControlTableTest, AttachIgnoresBadIndicesAndDetachForgetsEveryControl) {
    auto table = std::make_unique<ControlTable>();
    CControl control(CRect(0, 0, 10, 10), nullptr, 0);
    for (int32_t index : {0, 249, 250, -1})
        table->attachControl(index, &control);
    int attached = 0;
    for (const ControlSlot& slot : table->slots)
        attached += slot.attached() == &control;
    EXPECT_EQ(attached, 2);
    EXPECT_EQ(table->slots[0].attached(), &control);
    EXPECT_EQ(table->slots[249].attached(), &control);
    table->detachControls();
    for (const ControlSlot& slot : table->slots)
        EXPECT_EQ(slot.attached(), nullptr);
}

// The host may automate a parameter on its audio thread while the editor closes and deletes
// the control that shows it. The change only marks the slot, so no write ever reaches the
// deleted control (the address sanitizer build reports the use after free this would be), and
// detaching does not wait for the audio thread.
TEST(ControlTableTest, ChangesFromOtherThreadsNeverTouchAttachedControls) {
    auto table = std::make_unique<ControlTable>();
    std::atomic<bool> running{true};
    std::thread automation([&] {
        float value = 0.0f;
        while (running.load(std::memory_order_relaxed)) {
            table->setParameter(3, value);
            value = value > 0.99f ? 0.0f : value + 0.01f;
        }
    });
    for (int cycle = 0; cycle < 20000; ++cycle) {
        auto control = std::make_unique<CControl>(CRect(0, 0, 10, 10), nullptr, 3);
        table->attachControl(3, control.get());
        std::this_thread::yield();
        EXPECT_EQ(control->getValue(), 0.0f);
        table->detachControls();
        control.reset();
    }
    running = false;
    automation.join();
    EXPECT_EQ(table->slots[3].attached(), nullptr);
    EXPECT_EQ(table->takeChangedParameters(), 1u << 3);
}

} // namespace
