#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Routine.h"

// Cached waits for timed routines, and random picks from enumerations and collections. Picks draw
// from the engine's shared random source, so a run started with a seed repeats them.
class ExtensionClass {
 public:
  ExtensionClass() = delete;

  // One shared wait per distinct duration: after the first call for a duration no wait object is
  // made for it again. The waits are immutable, so many routines may await the same one at once:
  //   co_await ExtensionClass::GetWaitForSeconds(0.5f);
  // The returned reference stays valid for the whole run. Main thread only.
  static const engine::WaitForSeconds& GetWaitForSeconds(float seconds);
  static const engine::WaitForSecondsRealtime& GetWaitForSecondsRealtime(float seconds);
  // How many distinct durations each cache holds.
  static size_t CachedWaitCount();
  static size_t CachedWaitRealtimeCount();

  // A uniformly random declared value of E, read from E's registration for content
  // (engine::RegisterEnum); nothing for an enumeration with no values. An unregistered E is logged
  // as an error and gives nothing.
  template <class E>
  static std::optional<E> GetRandomEnumValue() {
    static_assert(std::is_enum_v<E>);
    std::vector<int64_t> values;
    if (!RegisteredEnumValues(typeid(E), values)) return std::nullopt;
    std::vector<int64_t> order = Shuffle(values);
    if (order.empty()) return std::nullopt;
    return static_cast<E>(order.front());
  }

  // The elements in random order: each element gets a fresh random GUID as its sort key. Every call
  // draws new keys.
  template <std::ranges::forward_range R>
  static std::vector<std::ranges::range_value_t<R>> Shuffle(const R& source) {
    using T = std::ranges::range_value_t<R>;
    std::vector<std::pair<std::array<uint8_t, 16>, size_t>> keys;
    std::vector<T> items;
    for (auto&& item : source) {
      keys.emplace_back(engine::Random::Guid(), items.size());
      items.push_back(item);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> out;
    out.reserve(items.size());
    for (const auto& key : keys) out.push_back(std::move(items[key.second]));
    return out;
  }

  // Up to `count` elements in random order (the first `count` of a shuffle); none for count <= 0.
  template <std::ranges::forward_range R>
  static std::vector<std::ranges::range_value_t<R>> PickRandom(const R& source, int count) {
    auto shuffled = Shuffle(source);
    const size_t n = count <= 0 ? 0 : std::min(shuffled.size(), static_cast<size_t>(count));
    shuffled.resize(n);
    return shuffled;
  }

  // One uniformly random element. An empty source is a programming error: throws
  // std::invalid_argument.
  template <std::ranges::forward_range R>
  static std::ranges::range_value_t<R> PickRandom(const R& source) {
    auto one = PickRandom(source, 1);
    if (one.empty()) throw std::invalid_argument("PickRandom: the sequence has no element");
    return std::move(one.front());
  }

  // A new list of up to `maxItems` distinct elements (distinct positions of the source) drawn at
  // random, in draw order, from a generator of its own seeded from the clock. A negative `maxItems`
  // throws std::invalid_argument.
  template <std::ranges::random_access_range R>
  static std::vector<std::ranges::range_value_t<R>> RandomizeCollection(const R& source, int maxItems) {
    if (maxItems < 0) throw std::invalid_argument("RandomizeCollection: maxItems must not be negative");
    const int count = static_cast<int>(std::ranges::size(source));
    const int n = std::min(maxItems, count);
    engine::Rng rng(engine::Random::ClockSeed());
    std::vector<int> picked;
    picked.reserve(static_cast<size_t>(n));
    while (static_cast<int>(picked.size()) < n) {
      const int index = rng.Range(0, count);
      if (std::find(picked.begin(), picked.end(), index) == picked.end()) picked.push_back(index);
    }
    std::vector<std::ranges::range_value_t<R>> out;
    out.reserve(picked.size());
    for (int index : picked) out.push_back(std::ranges::begin(source)[index]);
    return out;
  }

 private:
  static bool RegisteredEnumValues(std::type_index type, std::vector<int64_t>& out);
};
