// Every fixed number and built-in address of the rendezvous client in one place: time limits of the
// HTTP client, retry waits, the keep-alive periods of a long-running receiver and the two servers.
#pragma once

#include <array>
#include <chrono>
#include <string_view>

namespace service {

using namespace std::chrono_literals;

inline constexpr std::string_view kUserAgent = "RarorUvud/1.0.7";
// The version text sent in the identity metadata.
inline constexpr std::string_view kClientVersion = "1.0.7";

// HTTP client of every service call and of the route manager's probes.
inline constexpr std::chrono::milliseconds kConnectTimeout = 2s;
inline constexpr std::chrono::milliseconds kRequestTimeout = 6s;

// A request is tried this often on transport failures, with these waits after the first and the
// second failed attempt.
inline constexpr int kSendAttempts = 3;
inline constexpr std::array<std::chrono::milliseconds, 2> kSendRetryWaits = {2s, 4s};

// Failover: failed requests in a row on the primary before the backup is probed, failures on the
// backup before both count as unavailable, good primary probes before returning to it.
inline constexpr unsigned kPrimaryFailuresToSwitch = 3;
inline constexpr unsigned kBackupFailuresToUnavailable = 3;
inline constexpr unsigned kPrimaryProbesToReturn = 2;
inline constexpr std::chrono::milliseconds kProbeInterval = 60s;

// Rooms.
inline constexpr uint64_t kDefaultRoomLifetimeSecs = 600;
inline constexpr std::chrono::milliseconds kClaimPollInterval = 2s;
inline constexpr std::chrono::seconds kMinRateLimitWait = 15s;
// Any other call answered "429 Too Many Requests" waits the Retry-After it was given (this long
// without one), up to this many times; a longer wait than the longest is not waited for.
inline constexpr int kRateLimitWaits = 3;
inline constexpr std::chrono::seconds kRateLimitDefaultWait = 5s;
inline constexpr std::chrono::seconds kRateLimitLongestWait = 60s;

// Keep-alive tasks of a long-running receiver.
inline constexpr std::chrono::milliseconds kRoomReplacePeriod = 570s;
inline constexpr std::chrono::milliseconds kRoomRetryDelay = 15s;
inline constexpr std::chrono::milliseconds kIdentityInterval = 60s;
inline constexpr std::chrono::milliseconds kIdentityStartRetryDelay = 15s;

// The two built-in servers; the build sets them (CMake cache variables).
std::string_view builtin_primary_base();
std::string_view builtin_backup_base();

}  // namespace service
