/*
 * Implements the simulated host. It keeps one process-wide current host and sends the basic
 * suite's acquire and release to it. It registers and withholds suites, keeps a call log that
 * tests can make fail, and runs a ledger that pairs each handle given out with its return.
 * Constructing a SimHost claims the single current slot and then registers each suite family;
 * plain C suite functions reach the host through Current(), and the destructor frees the slot.
 * Suite entry points record themselves with Call before doing work, and that is where a FailCall
 * rule makes them return an error. Counters and logs share one mutex; the ledger has its own.
 */
#include "SimHost.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sim {

namespace {
// The host that plain C suite functions reach; null when no host exists. It is atomic so the
// constructor can claim it with a compare-exchange.
std::atomic<SimHost*> S_current{nullptr};

// Basic-suite function pointers carry no context, so they forward to whichever host is current;
// Current throws when there is none.
A_Err BasicAcquire(const char* name, A_long version, const void** suite) {
  return SimHost::Current().AcquireSuite(name, version, suite);
}
A_Err BasicRelease(const char* name, A_long version) { return SimHost::Current().ReleaseSuite(name, version); }

// Key for open-suite counts: name "AEGP Stream Suite" with version 11 gives "AEGP Stream
// Suite@11".
std::string SuiteKey(const std::string& name, A_long version) { return name + "@" + std::to_string(version); }
}  // namespace

const char* HandleKindName(HandleKind kind) {
  switch (kind) {
    case HandleKind::Effect: return "effect";
    case HandleKind::Mask: return "mask";
    case HandleKind::Stream: return "stream";
    case HandleKind::StreamValue: return "stream value";
    case HandleKind::PathCheckout: return "path checkout";
    case HandleKind::LayerCheckout: return "layer checkout";
    case HandleKind::ParamCheckout: return "param checkout";
    case HandleKind::Handle: return "handle";
    case HandleKind::PreRenderData: return "pre-render data";
  }
  // Reached only for a value outside the enumerators, such as a ledger key cast back from an int.
  return "?";
}

// --- Effect parameters ----------------------------------------------------------------------

bool SetParamNumber(PF_ParamDef* def, double value) {
  switch (def->param_type) {
    // Any nonzero value turns the checkbox on.
    case PF_Param_CHECKBOX: def->u.bd.value = value != 0.0; return true;
    // The cast truncates toward zero, so 2.9 selects 2.
    case PF_Param_POPUP: def->u.pd.value = static_cast<A_long>(value); return true;
    case PF_Param_FLOAT_SLIDER: def->u.fs_d.value = value; return true;
    case PF_Param_SLIDER: def->u.sd.value = static_cast<A_long>(value); return true;
    // Angles are fixed point with 16 fraction bits: 90.5 becomes lround(90.5 * 65536) = 5931008.
    case PF_Param_ANGLE: def->u.ad.value = static_cast<PF_Fixed>(std::lround(value * 65536.0)); return true;
    default: return false;
  }
}

PF_ParamDef ParamAtTime(const EffectInstance& effect, int index, double seconds) {
  // at() throws std::out_of_range for an index the effect never declared. The result is a local
  // copy, so the animated override never changes the stored record.
  PF_ParamDef def = effect.params.at(static_cast<size_t>(index));
  auto it = effect.animatedParams.find(index);
  // The result of SetParamNumber is ignored, so an animated entry on a kind without a number
  // leaves the copy unchanged.
  if (it != effect.animatedParams.end()) SetParamNumber(&def, it->second.At(seconds));
  return def;
}

// --- Ledger -------------------------------------------------------------------------------

void Ledger::Give(HandleKind kind, const void* handle, const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back({true, kind, handle, what});
  // The key pairs kind with address, so the same address can be live under two kinds at once.
  auto key = std::make_pair(static_cast<int>(kind), handle);
  // A second Give of a live kind and address records a fault, and the new description still
  // replaces the old one.
  if (live_.count(key)) faults_.push_back(std::string("given twice while live: ") + HandleKindName(kind) + " " + what);
  live_[key] = what;
}

bool Ledger::Take(HandleKind kind, const void* handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto key = std::make_pair(static_cast<int>(kind), handle);
  auto it = live_.find(key);
  // A return of a handle that is not live is still recorded as an event, named "<unknown>".
  std::string what = it == live_.end() ? std::string("<unknown>") : it->second;
  events_.push_back({false, kind, handle, what});
  if (it == live_.end()) {
    faults_.push_back(std::string("returned but not live (double or unknown): ") + HandleKindName(kind));
    return false;
  }
  // Once erased, a later Take of the same handle counts as a double return.
  live_.erase(it);
  return true;
}

std::vector<std::string> Ledger::Problems() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out = faults_;
  // Anything still live is reported as a leak, listed after the recorded faults.
  for (const auto& [key, what] : live_)
    out.push_back(std::string("never returned: ") + HandleKindName(static_cast<HandleKind>(key.first)) + " " + what);
  return out;
}

std::vector<LedgerEvent> Ledger::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

size_t Ledger::Outstanding(HandleKind kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const auto& entry : live_) n += entry.first.first == static_cast<int>(kind);
  return n;
}

// Clears faults and live handles as well as events, so leaks and faults from before the Clear are
// no longer reported.
void Ledger::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.clear();
  live_.clear();
  faults_.clear();
}

// --- Host ---------------------------------------------------------------------------------

SimHost::SimHost() {
  SimHost* expected = nullptr;
  // A second host throws here before it changes any state, and the first host stays current.
  if (!S_current.compare_exchange_strong(expected, this)) throw std::logic_error("one SimHost at a time");
  basic_.AcquireSuite = &BasicAcquire;
  basic_.ReleaseSuite = &BasicRelease;
  // Suite families register only after the slot is claimed. RegisterStreamSuites also empties the
  // static registry of references left by an earlier host.
  RegisterBasicSuites(*this);
  RegisterStreamSuites(*this);
  RegisterPFSuites(*this);
  RegisterLayerSuites(*this);
  RegisterCompSuites(*this);
}

// Once the slot is cleared, suite calls throw from Current until another host is built.
SimHost::~SimHost() { S_current.store(nullptr); }

SimHost& SimHost::Current() {
  SimHost* h = S_current.load();
  if (!h) throw std::logic_error("no current SimHost");
  return *h;
}

void SimHost::RegisterSuite(const std::string& name, A_long version, const void* table) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Registering the same name and version again replaces the table.
  suites_[{name, version}] = table;
}

// Withholding goes by name alone, so it hides every version; Offer removes the name again.
void SimHost::Withhold(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  withheld_.insert(name);
}

void SimHost::Offer(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  withheld_.erase(name);
}

SPBasicSuite* SimHost::BasicSuite() { return &basic_; }

std::map<std::string, int> SimHost::OpenSuites() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<std::string, int> out;
  // Suites released as often as acquired drop out. A negative count, from more releases than
  // acquires, is still listed.
  for (const auto& [key, n] : open_)
    if (n != 0) out[key] = n;
  return out;
}

int SimHost::AcquireCount(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = acquireCounts_.find(name);
  return it == acquireCounts_.end() ? 0 : it->second;
}

A_Err SimHost::AcquireSuite(const char* name, A_long version, const void** suite) {
  // Call locks mutex_ itself, so it must run before the lock below. A rule on "AcquireSuite" fails
  // the acquire before anything is counted and leaves *suite untouched.
  if (A_Err err = Call("AcquireSuite")) return err;
  std::lock_guard<std::mutex> lock(mutex_);
  // Cleared before the checks, so every failure below leaves the caller with a null table.
  if (suite) *suite = nullptr;
  if (!name || !suite || withheld_.count(name)) return kSimCallFailed;
  auto it = suites_.find({name, version});
  if (it == suites_.end()) return kSimCallFailed;
  *suite = it->second;
  // Only successful acquires are counted: open_ by name and version, acquireCounts_ by name alone.
  ++open_[SuiteKey(name, version)];
  ++acquireCounts_[name];
  return 0;
}

A_Err SimHost::ReleaseSuite(const char* name, A_long version) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!name) return kSimCallFailed;
  // A release is not matched against an acquire. Releasing a suite that was never acquired takes
  // its count to -1, and this call is neither logged nor open to fault rules.
  --open_[SuiteKey(name, version)];
  return 0;
}

A_Err SimHost::Call(const char* name, std::string detail) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back(CallRecord{name, std::move(detail)});
  // Rules are checked in the order they were added and the first to fire returns, so rules after
  // it don't count this call. For example, FailCall("X", 2) lets the first X pass, fails the
  // second and passes the third.
  for (FaultRule& rule : faults_) {
    if (rule.call != name) continue;
    ++rule.seen;
    if (rule.nth == 0 || rule.nth == rule.seen) return rule.err;
  }
  return 0;
}

void SimHost::FailCall(const std::string& name, int nth, A_Err err) {
  std::lock_guard<std::mutex> lock(mutex_);
  // seen starts at 0, so nth counts matching calls from when the rule is added, not from the start
  // of the log.
  faults_.push_back({name, nth, err, 0});
}

void SimHost::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

std::vector<std::string> SimHost::CallLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  names.reserve(log_.size());
  for (const CallRecord& c : log_) names.push_back(c.name);
  return names;
}

std::vector<std::string> SimHost::CallDetails(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> details;
  for (const CallRecord& c : log_)
    if (c.name == name) details.push_back(c.detail);
  return details;
}

int SimHost::CallCount(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const CallRecord& c : log_) n += c.name == name;
  return n;
}

void SimHost::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

}  // namespace sim
