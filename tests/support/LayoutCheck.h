// What a golden image cannot see, read from the control tree of the screen as it stands: a text cut by its
// own box or by a container above it (a scrolled container and an edit field aside, whose texts are
// meant to run out of sight), a text lying partly over a picture of the same layer that is not its
// backdrop, and a menu or panel that crosses the window's edge or is cut by a container. Each fault is one
// sentence naming the control.
#pragma once

#include "graphics/IMResourceManager.h"
#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMMenu.h"
#include "gui/IMNote.h"
#include "gui/IMScroll.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextEdit.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"

#include <algorithm>
#include <string>
#include <vector>

class LayoutCheck {
public:
    using Label = IMStaticPictureBase<IMTextView>;
    using Picture = IMStaticPictureBase<IMTextureView>;

    // Every fault of the tree under `root` (the main window), as it would be drawn now.
    static std::vector<std::string> Faults(IMDialogBase<IMEmptyView>* root)
    {
        LayoutCheck check(root);
        check.Container(root, POINT{0, 0}, root->GetRect(), 0);
        return check.faults;
    }

    // A control's rectangle on screen, and the part of it its containers let show.
    static RECT ScreenRect(IMControl* c)
    {
        RECT r = c->GetRect();
        for (IMControl* p = c->GetParent(); p && p->GetParent(); p = p->GetParent()) {
            const RECT pr = p->GetRect();
            r = Moved(r, pr.left, pr.top);
        }
        return r;
    }
    static RECT VisibleRect(IMControl* c)
    {
        RECT r = ScreenRect(c);
        for (IMControl* p = c->GetParent(); p; p = p->GetParent())
            r = Intersection(r, ScreenRect(p));
        return r;
    }

    static bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
    static bool Inside(const RECT& inner, const RECT& outer)
    {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }
    static RECT Intersection(const RECT& a, const RECT& b)
    {
        return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    }

    static std::string Utf8(const std::wstring& text)
    {
        std::string out;
        for (wchar_t ch : text) {
            const auto c = static_cast<std::uint32_t>(ch);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

private:
    explicit LayoutCheck(IMDialogBase<IMEmptyView>* root_) : root(root_) {}

    IMDialogBase<IMEmptyView>* root;
    std::vector<std::string> faults;

    static RECT Moved(const RECT& r, int dx, int dy)
    {
        return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    static std::string Text(const RECT& r)
    {
        return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
               std::to_string(r.bottom) + ")";
    }
    static std::string TextureName(int slot)
    {
        const TextureEntry* e = g_engine ? g_engine->Entry(static_cast<unsigned>(slot)) : nullptr;
        return e ? Utf8(e->name) : "?";
    }
    static std::string Name(IMControl* c)
    {
        if (auto* label = dynamic_cast<Label*>(c))
            return "the text \"" + Utf8(label->GetText()) + "\"";
        if (auto* picture = dynamic_cast<Picture*>(c))
            return "the picture " + TextureName(picture->GetTexture());
        if (auto* button = dynamic_cast<IMButton*>(c))
            return "the button " + Utf8(button->StateTexture(0));
        if (auto* menu = dynamic_cast<IMMenu*>(c))
            return menu->items.empty() ? std::string("an empty menu")
                                       : "the menu of \"" + Utf8(menu->items.front()->label->GetText()) + "\"";
        if (dynamic_cast<IMNote*>(c))
            return "the note";
        return "a panel";
    }
    static bool Blank(const std::wstring& text)
    {
        return std::all_of(text.begin(), text.end(),
                           [](wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L'\n'; });
    }
    // A scroll bar beside or inside the container shows that its content is meant to run out of sight.
    static bool Scrolled(IMDialogBase<IMEmptyView>* container)
    {
        auto hasBar = [](IMDialogBase<IMEmptyView>* c) {
            if (!c)
                return false;
            for (IMControl* child : c->Children())
                if (dynamic_cast<IMScroll*>(child) && !child->IsHidden())
                    return true;
            return false;
        };
        return hasBar(container) || hasBar(container->GetParent());
    }

    // Walks a shown container whose own area starts at `origin` on screen and shows within `clip`.
    void Container(IMDialogBase<IMEmptyView>* container, POINT origin, RECT clip, int depth)
    {
        const std::vector<IMControl*> children = container->Children();
        for (IMControl* child : children) {
            if (child->IsHidden())
                continue;
            const RECT screen = Moved(child->GetRect(), origin.x, origin.y);
            // An edit field scrolls its own text under the caret, so its text may run out of sight.
            if (auto* label = dynamic_cast<Label*>(child); label && !dynamic_cast<IMTextEdit*>(child))
                CheckText(label, screen, container);
            if (auto* menu = dynamic_cast<IMMenu*>(child))
                CheckPanel(menu, screen, clip, true);
            else if (auto* inner = dynamic_cast<IMDialogBase<IMEmptyView>*>(child); inner && depth < 2)
                CheckPanel(inner, screen, clip, false);
            if (auto* inner = dynamic_cast<IMDialogBase<IMEmptyView>*>(child))
                Container(inner, POINT{screen.left, screen.top}, Intersection(clip, screen), depth + 1);
        }
        CheckOverlaps(container, children, origin);
    }

    // The part of a label its visible glyphs cover on screen; blanks at a line's end show nothing.
    static RECT Drawn(Label* label, const RECT& screen)
    {
        RECT e{0, 0, 0, 0};
        bool any = false;
        for (int i = 0; i < label->GlyphCount(); ++i) {
            const int ch = label->GetChar(i);
            if (ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r')
                continue;
            const RECT g = label->GetCharRect(i);
            e = any ? RECT{std::min(e.left, g.left), std::min(e.top, g.top), std::max(e.right, g.right),
                           std::max(e.bottom, g.bottom)}
                    : g;
            any = true;
        }
        return RECT{screen.left + e.left, screen.top + e.top, screen.left + e.right, screen.top + e.bottom};
    }

    void CheckText(Label* label, const RECT& screen, IMDialogBase<IMEmptyView>* container)
    {
        // A text without a box (the collapsed note's body) is not meant to show at all.
        if (Blank(label->GetText()) || Empty(screen))
            return;
        const RECT drawn = Drawn(label, screen);
        // A text that ends in "…" where it is cut draws none of the glyphs beyond its box, and says so.
        if (!Inside(drawn, screen) && !(label->ellipsis && label->IsCut()))
            faults.push_back(Name(label) + " is cut by its own box: text " + Text(drawn) + ", box " + Text(screen));
        const RECT shown = Intersection(drawn, screen);
        if (Empty(shown))
            return;
        // The nearest container that cuts it.
        for (IMDialogBase<IMEmptyView>* c = container; c; c = c->GetParent()) {
            const RECT area = ScreenRect(c);
            if (Inside(shown, area))
                continue;
            const bool acrossOnly = shown.left >= area.left && shown.right <= area.right;
            if (acrossOnly && Scrolled(c))
                return;
            faults.push_back(Name(label) + " is cut by " + (c == root ? std::string("the window") : Name(c)) +
                             ": text " + Text(shown) + ", container " + Text(area));
            return;
        }
    }

    void CheckPanel(IMDialogBase<IMEmptyView>* panel, const RECT& screen, const RECT& clip, bool isMenu)
    {
        if (Empty(screen))
            return;
        if (!Inside(screen, root->GetRect()))
            faults.push_back(Name(panel) + " crosses the window's edge: " + Text(screen));
        else if (isMenu && !Inside(screen, clip))
            faults.push_back(Name(panel) + " is cut by a container: " + Text(screen) + " shows only within " +
                             Text(Intersection(screen, clip)));
    }

    // A text and a picture of one layer of one container may meet only where the picture lies wholly behind
    // the text, as a backdrop does.
    void CheckOverlaps(IMDialogBase<IMEmptyView>* container, const std::vector<IMControl*>& children, POINT origin)
    {
        for (IMControl* t : children) {
            auto* label = dynamic_cast<Label*>(t);
            if (!label || dynamic_cast<IMTextEdit*>(t) || label->IsHidden() || Blank(label->GetText()))
                continue;
            const RECT box = Moved(label->GetRect(), origin.x, origin.y);
            const RECT shown = Intersection(Drawn(label, box), box);
            if (Empty(shown))
                continue;
            for (IMControl* p : children) {
                if (p->IsHidden() || container->GetChildLayer(p) != container->GetChildLayer(t))
                    continue;
                const bool isPicture = dynamic_cast<Picture*>(p) != nullptr;
                if (!isPicture && !dynamic_cast<IMButton*>(p))
                    continue;
                if (auto* picture = dynamic_cast<Picture*>(p); picture && (picture->GetColour() >> 24) == 0)
                    continue;
                const RECT area = Moved(p->GetRect(), origin.x, origin.y);
                if (Empty(area) || Empty(Intersection(shown, area)) || Inside(shown, area))
                    continue;
                // A two-line file label reaches one pixel into the row below, the leading under its last line's
                // descenders, which carries no ink.
                if (const RECT meet = Intersection(shown, area);
                    meet.bottom - meet.top == 1 && meet.bottom == shown.bottom)
                    continue;
                faults.push_back(Name(label) + " runs over " + Name(p) + ": text " + Text(shown) + ", picture " +
                                 Text(area));
            }
        }
    }
};
