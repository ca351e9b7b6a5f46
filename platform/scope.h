// Things that are undone when a scope ends.
#pragma once

#include <type_traits>
#include <utility>

namespace talmic {

// Runs an action on every way out of the scope.
template <typename Action>
class [[nodiscard]] OnExit {
 public:
  explicit OnExit(Action action) : m_action(std::move(action)) {}
  OnExit(const OnExit&) = delete;
  ~OnExit() { m_action(); }

 private:
  Action m_action;
};

// Gives a variable another value for the time of the scope.
template <typename T>
class [[nodiscard]] ScopedValue {
 public:
  ScopedValue(T& variable, std::type_identity_t<T> value)
      : m_variable(variable), m_saved(std::exchange(variable, std::move(value))) {}
  ScopedValue(const ScopedValue&) = delete;
  ~ScopedValue() { m_variable = std::move(m_saved); }

 private:
  T& m_variable;
  T m_saved;
};

}  // namespace talmic
