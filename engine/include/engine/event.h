#pragma once
// Multicast events. Handlers added by object and method are removed by the same pair, so
// "unsubscribe X from Y" is exact. Raising calls a snapshot of the handlers in the order
// added; changes made by a handler affect the next raise. A handler whose object was
// destroyed is skipped. An owner that is not an engine object derives from Subscriber, so that
// a handler outliving it is skipped the same way instead of calling into freed memory.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

// For plain objects that add their own methods to events: dead on destruction.
class Subscriber {
 public:
  Subscriber() = default;
  Subscriber(const Subscriber&) : Subscriber() {}
  Subscriber& operator=(const Subscriber&) { return *this; }
  virtual ~Subscriber() { life_->alive = false; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 private:
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

template <class... Args>
class Event {
 public:
  using Token = int;

  template <class T>
  void Add(T* obj, void (T::*method)(Args...)) {
    Handler h;
    h.obj = obj;
    h.method = MethodKey(method);
    if constexpr (std::is_base_of_v<Object, T>) {
      h.life = static_cast<Object*>(obj)->lifeToken();
    } else {
      static_assert(std::is_base_of_v<Subscriber, T>,
                    "an event handler's owner must be an engine object or a Subscriber, so a dead one is skipped");
      h.life = static_cast<Subscriber*>(obj)->lifeToken();
    }
    h.fn = [obj, method](Args... args) { (obj->*method)(args...); };
    h.token = next_++;
    handlers_.push_back(std::move(h));
  }
  template <class T>
  void Remove(T* obj, void (T::*method)(Args...)) {
    std::string key = MethodKey(method);
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->obj == obj && it->method == key) {
        handlers_.erase(it);
        return;
      }
  }
  Token Add(std::function<void(Args...)> fn) {
    Handler h;
    h.fn = std::move(fn);
    h.token = next_++;
    handlers_.push_back(std::move(h));
    return h.token;
  }
  void Remove(Token token) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->token == token) {
        handlers_.erase(it);
        return;
      }
  }
  // Listeners added at run time (the same as all of them: persistent ones live elsewhere).
  void RemoveAllListeners() { handlers_.clear(); }
  size_t size() const { return handlers_.size(); }
  bool empty() const { return handlers_.empty(); }

  void Invoke(Args... args) const {
    auto snapshot = handlers_;
    for (auto& h : snapshot) {
      if (h.life && !h.life->alive) continue;
      h.fn(args...);
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Handler {
    const void* obj = nullptr;
    std::string method;
    std::shared_ptr<LifeToken> life;
    std::function<void(Args...)> fn;
    Token token = 0;
  };
  template <class M>
  static std::string MethodKey(M m) {
    std::string key(sizeof(M), '\0');
    std::memcpy(key.data(), &m, sizeof(M));
    return key;
  }
  std::vector<Handler> handlers_;
  Token next_ = 1;
};

}  // namespace engine
