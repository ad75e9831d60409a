// Scope guards for the streams and stream values that shape evaluation obtains. The stream
// suite that disposes them is acquired before the object is obtained, so an exception
// leaving the walk (a missing suite's 516, the work budget) still gives every object back,
// innermost first. Destructors only call the host and ignore its result: they cannot throw.
#pragma once

#include "HostInterface.h"

class ShapeStreamGuard {
 public:
  ShapeStreamGuard(const AEGP_StreamSuite11* suite, AEGP_StreamRefH stream) : suite_(suite), stream_(stream) {}
  ~ShapeStreamGuard() {
    if (stream_) suite_->AEGP_DisposeStream(stream_);
  }
  ShapeStreamGuard(const ShapeStreamGuard&) = delete;
  ShapeStreamGuard& operator=(const ShapeStreamGuard&) = delete;

  // Hands the reference on to a caller that disposes it.
  AEGP_StreamRefH Release() {
    AEGP_StreamRefH s = stream_;
    stream_ = nullptr;
    return s;
  }

 private:
  const AEGP_StreamSuite11* suite_;
  AEGP_StreamRefH stream_;
};

// Guards a value that AEGP_GetNewStreamValue filled successfully.
class ShapeValueGuard {
 public:
  ShapeValueGuard(const AEGP_StreamSuite11* suite, AEGP_StreamValue2* value) : suite_(suite), value_(value) {}
  ~ShapeValueGuard() { suite_->AEGP_DisposeStreamValue(value_); }
  ShapeValueGuard(const ShapeValueGuard&) = delete;
  ShapeValueGuard& operator=(const ShapeValueGuard&) = delete;

 private:
  const AEGP_StreamSuite11* suite_;
  AEGP_StreamValue2* value_;
};
