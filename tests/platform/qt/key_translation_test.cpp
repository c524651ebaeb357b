/*
 * Checks how Qt key events become virtual keys and that the keypad modifier decides the result.
 * Plus and minus from the keypad map to VK_ADD and VK_SUBTRACT, even with Ctrl held. The
 * main-keyboard plus and minus map to VK_OEM_PLUS and VK_OEM_MINUS, and a letter maps to its
 * upper-case character.
 */
#include "qt_test_support.h"

#include "platform/qt/key_translation.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace platform;

namespace
{

struct KeyCase
{
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    UINT expected;
};

// Key events need the application: it owns the keyboard device they name.
using KeyTranslationTest = qt_testing::QtTest;

TEST_F(KeyTranslationTest, KeypadPlusAndMinusAreKeysOfTheirOwn)
{
    const KeyCase cases[] = {
        {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
        {"keypad plus with Ctrl", Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier, VK_ADD},
        {"main plus with Ctrl", Qt::Key_Plus, Qt::ControlModifier, VK_OEM_PLUS},
        {"keypad minus", Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
        {"main minus", Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS},
        {"a letter", Qt::Key_C, Qt::ControlModifier, 'C'},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // Comparing with an engaged optional means an empty result fails the case.
        EXPECT_EQ(qt::VirtualKeyOf(event), std::optional<UINT>(c.expected));
    }
}

} // namespace
