#pragma once
// A host's record of its match as the server's tests upload it, and what a
// watcher was handed of it, checked as it comes: the buttons of every tick
// follow from the tick, so a watcher's copy is checked byte for byte.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "meet/message.h"

// Both players' buttons at a tick, as a match's record holds them.
inline std::uint8_t buttonAt(std::uint32_t tick, int player) {
    return static_cast<std::uint8_t>(tick * 7 + static_cast<std::uint32_t>(player) * 101 + 3);
}

inline Message inputsAt(std::uint32_t from, int count, std::uint8_t salt = 0) {
    Message m{};
    m.kind = MessageKind::kMatchInputs;
    m.inputs.from = from;
    m.inputs.count = static_cast<std::uint16_t>(count);
    for (int k = 0; k < count; ++k) {
        for (int p = 0; p < 2; ++p) {
            m.inputs.buttons[k][p] =
                static_cast<std::uint8_t>(buttonAt(from + static_cast<std::uint32_t>(k), p) ^ salt);
        }
    }
    return m;
}

// A re-send overlapping what is held, with other bytes for the ticks below `held`.
inline Message overlapOf(std::uint32_t from, int count, std::uint32_t held) {
    Message m = inputsAt(from, count);
    for (std::uint32_t t = from; t < held; ++t) {
        m.inputs.buttons[t - from][0] ^= 0xff;
        m.inputs.buttons[t - from][1] ^= 0xff;
    }
    return m;
}

inline Message startOf(std::size_t size, std::uint8_t fill) {
    Message m{};
    m.kind = MessageKind::kMatchStart;
    m.relay.size = static_cast<std::uint16_t>(size);
    std::memset(m.relay.bytes, fill, size);
    return m;
}

inline Message overAt(std::uint32_t ticks) {
    Message m{};
    m.kind = MessageKind::kMatchOver;
    m.ticks = ticks;
    return m;
}

// What one watcher was handed: the start, every tick's buttons in order, and
// the end, checked as they come.
struct Handed {
    std::vector<std::uint8_t> start;
    std::vector<std::uint8_t> buttons;  // two a tick
    std::vector<Message> ends;
    int outOfOrder = 0;

    void take(const Message& m) {
        if (m.kind == MessageKind::kMatchStart) {
            outOfOrder += !start.empty() || !buttons.empty();
            start.assign(m.relay.bytes, m.relay.bytes + m.relay.size);
        } else if (m.kind == MessageKind::kMatchInputs) {
            outOfOrder += m.inputs.from != buttons.size() / 2 || start.empty() ||
                          m.inputs.count > kMatchInputsMax;
            buttons.insert(buttons.end(), &m.inputs.buttons[0][0],
                           &m.inputs.buttons[0][0] + std::size_t{m.inputs.count} * 2);
        } else {
            ends.push_back(m);
        }
    }
    bool ticksAre(std::uint32_t ticks) const {
        if (buttons.size() != std::size_t{ticks} * 2) {
            return false;
        }
        for (std::uint32_t t = 0; t < ticks; ++t) {
            if (buttons[2 * t] != buttonAt(t, 0) || buttons[2 * t + 1] != buttonAt(t, 1)) {
                return false;
            }
        }
        return true;
    }
};

inline Message watchOf(const std::string& code, const char* game = "1.1.0") {
    Message m{};
    m.kind = MessageKind::kWatch;
    m.join.protocol = kLobbyProtocol;
    m.join.version = makeGameVersion(1, game);
    std::memcpy(m.join.code, code.data(), kCodeLength);
    return m;
}
