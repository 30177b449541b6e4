#pragma once
// A value holder that tells its subscribers every time the value is set, changed or not.
#include "engine/event.h"

namespace Tovik {

template <class T>
class ReactiveProperty {
 public:
  explicit ReactiveProperty(T value) : value_(value) {}

  const T& Value() const { return value_; }
  // Stores, then calls every subscriber in subscription order, also for an unchanged value.
  void SetValue(T value) {
    value_ = value;
    ValueChanged();
  }

  template <class S>
  void Subscribe(S* subscriber, void (S::*action)(T)) { changed_.Add(subscriber, action); }
  template <class S>
  void Unsubscribe(S* subscriber, void (S::*action)(T)) { changed_.Remove(subscriber, action); }
  int Subscribe(std::function<void(T)> action) { return changed_.Add(std::move(action)); }
  void Unsubscribe(int token) { changed_.Remove(token); }

  void ValueChanged() { changed_.Invoke(value_); }
  size_t subscriberCount() const { return changed_.size(); }

 private:
  T value_;
  engine::Event<T> changed_;
};

}  // namespace Tovik
