// Signals of controls and sound streams: handlers return long, the last result wins and nobody reads it,
// handlers bound to a deleted control disconnect themselves. Only the user-interface thread fires them,
// so no locking.
#pragma once

#include <boost/signals2.hpp>

// Keeps the last handler's result, and 0 when no handler is connected (firing an empty signal is normal).
struct IMLastValue {
    using result_type = long;
    template <typename It>
    long operator()(It first, It last) const
    {
        long value = 0;
        for (; first != last; ++first)
            value = *first;
        return value;
    }
};

template <typename Signature>
using IMSignal =
    typename boost::signals2::signal_type<Signature, boost::signals2::keywords::combiner_type<IMLastValue>,
                                          boost::signals2::keywords::mutex_type<boost::signals2::dummy_mutex>>::type;

using IMConnection = boost::signals2::connection;
using IMConnectionBlock = boost::signals2::shared_connection_block;
using IMTrackable = boost::signals2::trackable;
