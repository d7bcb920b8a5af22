// A plain control for routing tests that records what reaches it, and small event builders.
#pragma once

#include "gui/IMDialogBase.h"
#include "gui/IMEmptyView.h"
#include "gui/IMViewControl.h"

#include <boost/bind/bind.hpp>
#include <string>
#include <vector>

// Records every signal of a control as "name:tag" into a shared log.
class SignalLog {
public:
    // Each binding holds the bare address of this log and its own copy of the finished name, so
    // the log must stay in place for as long as a watched control can still signal. The
    // connections are not kept, and watching a control twice records each event twice.
    void Watch(IMControl* c, const std::string& tag)
    {
        using boost::placeholders::_1;
        c->ConnectMouseEnter(boost::bind(&SignalLog::Mouse, this, "enter:" + tag, _1));
        c->ConnectMouseLeave(boost::bind(&SignalLog::Mouse, this, "leave:" + tag, _1));
        c->ConnectClick(boost::bind(&SignalLog::Mouse, this, "click:" + tag, _1));
        c->ConnectMouseButton(boost::bind(&SignalLog::Mouse, this, "button:" + tag, _1));
        c->ConnectDoubleClick(boost::bind(&SignalLog::Mouse, this, "dblclick:" + tag, _1));
        c->ConnectMouseMove(boost::bind(&SignalLog::Mouse, this, "move:" + tag, _1));
        c->ConnectKeyDown(boost::bind(&SignalLog::Key, this, "keydown:" + tag, _1));
        c->ConnectFocusGained(boost::bind(&SignalLog::Plain, this, "focus:" + tag, _1));
        c->ConnectFocusLost(boost::bind(&SignalLog::Plain, this, "blur:" + tag, _1));
        c->ConnectPaint(boost::bind(&SignalLog::Plain, this, "paint:" + tag, _1));
    }
    // Only the name is stored; position, button and keys of the event are dropped.
    long Mouse(const std::string& what, const IMMouseEvent&)
    {
        entries.push_back(what);
        return 0;
    }
    long Key(const std::string& what, const IMKeyboardEvent&)
    {
        entries.push_back(what);
        return 0;
    }
    long Plain(const std::string& what, const IMEvent&)
    {
        entries.push_back(what);
        return 0;
    }
    // Entries starting with `prefix`, in order.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        // The search is anchored at position 0: "click:a" finds "click:a" but also "click:ab", so
        // no tag should begin with another. An empty prefix returns everything.
        std::vector<std::string> out;
        for (const auto& e : entries)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
    // Connections stay, so later events are still recorded.
    void Clear() { entries.clear(); }
    std::vector<std::string> entries;
};

class Probe : public IMViewControl<IMEmptyView> {
public:
    Probe(IMDialog* parent, RECT r, int layer = 0, bool canFocus = false) : IMViewControl<IMEmptyView>(parent, layer)
    {
        SetRect(r);
        focusable = canFocus;
    }
    ~Probe() override { ++destroyed; }
    // Shared by all probes and never reset here, so compare it with its value at the start of a
    // test.
    static inline int destroyed = 0;
};

// Builds the event without sending it; `keys` is cut to its low 32 bits.
inline IMMouseEvent Mouse(IMControl* sender, UINT message, WPARAM keys, int x, int y)
{
    return IMMouseEvent(sender, static_cast<int>(message), static_cast<std::uint32_t>(keys), x, y);
}

inline IMEvent UpdateEvent(IMControl* sender)
{
    return IMEvent(sender, EV_CLOSE);
}
