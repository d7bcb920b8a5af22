// Real pointer and key events for headless fixtures, each followed by a loop pass: moves, presses, clicks far
// enough apart never to make a double click, key strokes, typed text, retyping an edit field; and the screen
// positions of controls to aim them at. Mixed into a fixture base that has Pass() and the controlled clock.
#pragma once

#include "gui/IMControl.h"
#include "gui/IMDialogBase.h"
#include "gui/IMEditBar.h"
#include "platform/headless/Headless.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <string>

template <class Base>
class InputPlay : public Base {
protected:
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;

    // Screen position of a point given in a control's own parent space.
    static POINT Screen(IMControl* parentOf, int x, int y)
    {
        for (IMControl* c = parentOf; c && c->GetParent(); c = c->GetParent()) {
            const RECT r = c->GetRect();
            x += r.left;
            y += r.top;
        }
        return POINT{x, y};
    }
    // Screen position of a control's centre.
    static POINT Centre(IMControl* control)
    {
        const RECT r = control->GetRect();
        return Screen(control->GetParent(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    void Move(POINT p)
    {
        platform::headless::PushMouseMove(p.x, p.y);
        this->Pass();
    }
    void PointerButton(int button, bool down, POINT p)
    {
        platform::headless::PushMouseButton(button, down, p.x, p.y);
        this->Pass();
    }
    // A press and release at one point, far enough in time from the last one not to make a double click.
    void Click(POINT p, int button = kLeftButton)
    {
        this->clock->AdvanceMs(1000);
        Move(p);
        PointerButton(button, true, p);
        PointerButton(button, false, p);
    }
    void Click(IMControl* control)
    {
        ASSERT_NE(control, nullptr);
        Click(Centre(control));
    }
    void Key(UINT key, bool down)
    {
        platform::headless::PushKey(key, down);
        this->Pass();
    }
    void Press(UINT key)
    {
        Key(key, true);
        Key(key, false);
    }
    void Ctrl(UINT key)
    {
        Key(VK_CONTROL, true);
        Press(key);
        Key(VK_CONTROL, false);
    }
    void Type(const std::string& utf8)
    {
        platform::headless::PushText(utf8);
        this->Pass();
    }
    // Replaces the text of a focused edit field as typed: the caret to the end (which drops a selection),
    // every character rubbed out, the new one typed.
    void Retype(IMEditBar* field, const std::string& utf8)
    {
        ASSERT_NE(field, nullptr);
        Press(VK_END);
        for (std::size_t n = field->GetText().size(); n > 0; --n)
            Press(VK_BACK);
        if (!utf8.empty())
            Type(utf8);
    }
};
