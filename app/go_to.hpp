// What "Go to event..." takes as typed: an event's number ("1234", grouped as
// the user's locale groups it, "1,234" in en-US, or "#1234"); "Go to time..."
// takes a time as chart::SecondsOf reads it.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "chart/typed_time.hpp"

namespace korvan::app {

// The entry (from 0) of event number `text`, among `events`; nothing where
// the text is no number or no such event.
std::optional<std::uint32_t> EventEntryOf(const QString& text, std::uint32_t events);

}  // namespace korvan::app
