// A key source for tests: a script of keys read in order, with bursts that
// report further keys waiting, and a record of pauses and discards.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace dirlume {

// The keys of `text`, one character key per byte.
inline std::vector<Key> keysOf(std::string_view text) {
  std::vector<Key> keys;
  keys.reserve(text.size());
  for (char c : text) keys.push_back(characterKey(static_cast<std::uint8_t>(c)));
  return keys;
}

inline constexpr Key enterKey = characterKey(13);

class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  // Keys typed one at a time: nothing is waiting after any of them.
  ScriptedKeys(std::initializer_list<Key> keys) {
    for (Key key : keys) type(key);
  }

  // Appends keys typed one at a time.
  ScriptedKeys& type(std::string_view text) {
    for (Key key : keysOf(text)) type(key);
    return *this;
  }
  ScriptedKeys& type(Key key) {
    script_.push_back(Entry{key, false});
    return *this;
  }
  // Appends keys typed ahead in one burst: while one of its keys but the last
  // has been read, keyWaiting() is true; after its last key it is false.
  ScriptedKeys& burst(std::string_view text) { return burst(keysOf(text)); }
  ScriptedKeys& burst(const std::vector<Key>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) script_.push_back(Entry{keys[i], i > 0});
    return *this;
  }

  // The next key of the script. Reading past the end fails the running test
  // and throws std::logic_error, so a test never hangs on a missing key.
  Key readKey() override {
    if (next_ == script_.size()) {
      ADD_FAILURE() << "the key script ran out after " << next_ << " keys";
      throw std::logic_error("ScriptedKeys: read past the end of the script");
    }
    return script_[next_++].key;
  }
  // True while the next key belongs to the burst of the key just read.
  bool keyWaiting() override { return next_ < script_.size() && script_[next_].waiting; }
  // Drops the rest of the current burst (the keys already waiting); later
  // keys of the script are typed after the discard and stay.
  void discardTypeahead() override {
    ++discardCount_;
    while (keyWaiting()) {
      ++next_;
      ++keysDiscarded_;
    }
  }
  void pause(std::chrono::milliseconds duration) override {
    ++pauseCount_;
    pausedFor_ += duration;
  }

  std::size_t keysRead() const { return next_; }
  std::size_t keysLeft() const { return script_.size() - next_; }
  int pauseCount() const { return pauseCount_; }
  std::chrono::milliseconds pausedFor() const { return pausedFor_; }
  int discardCount() const { return discardCount_; }
  // Keys dropped by discardTypeahead, over all calls (they count as read).
  std::size_t keysDiscarded() const { return keysDiscarded_; }

 private:
  struct Entry {
    Key key;
    bool waiting;  // already typed when the key before it is read
  };
  std::vector<Entry> script_;
  std::size_t next_ = 0;
  int pauseCount_ = 0;
  std::chrono::milliseconds pausedFor_{0};
  int discardCount_ = 0;
  std::size_t keysDiscarded_ = 0;
};

}  // namespace dirlume
