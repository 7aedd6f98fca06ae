/*
 * Holds either a value or an error message, so a function can return a plain T or an Error and
 * have it converted. Callers test ok() before they read value() or error().
 */
#pragma once
// Errors travel as values inside the host; the bridge turns them into the rejection text.
#include <string>
#include <utility>
#include <variant>

namespace orvena {

struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error e) : v_(std::move(e)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // std::get throws std::bad_variant_access when an Error is held. operator* and operator-> come
  // through here and behave alike.
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class Result<void> {
 public:
  Result() = default;
  Result(Error e) : err_(std::move(e)), ok_(false) {}
  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // After success this is an Error with an empty message, not an exception as in the general
  // template.
  const Error& error() const { return err_; }

 private:
  Error err_;
  bool ok_ = true;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

}  // namespace orvena
