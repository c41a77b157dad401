// Staging throughput: encrypt + upload of one large file through the fake staging service on
// 127.0.0.1, then download + decrypt + restore of it, each with the process's peak RSS afterwards.
// Usage: staging [MiB] [work folder]   (default 1024 MiB in the system's temporary folder)
#include <sodium.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "conditions.h"
#include "fakes/fake_staging.h"
#include "staging/pickup.h"
#include "staging/upload.h"
#include "util/encoding.h"
#include "util/runtime.h"
#include "util/sha256_hasher.h"

namespace fs = std::filesystem;

namespace {

// Whole MiB, rounded down from the KiB that Linux reports. The peak does not fall again, so equal
// readings mean that a stage needed no more than the ones before it.
long peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Incompressible content, so the package is as large as the file.
util::Sha256 write_source(const fs::path& path, uint64_t bytes) {
  std::ofstream out(path, std::ios::binary);
  // 131072 words of 8 bytes, a 1 MiB block that is refilled for each write.
  std::vector<uint64_t> block(1 << 17);
  // A fixed start gives the same file on every run. It must not be zero, because shifting and
  // xoring zero yields zero for ever.
  uint64_t x = 0x9E3779B97F4A7C15ull;
  util::Sha256Hasher hasher;
  for (uint64_t done = 0; done < bytes;) {
    for (auto& v : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      v = x;
    }
    // Cuts the last block to the bytes still missing when the size is not a multiple of the block.
    size_t n = size_t(std::min<uint64_t>(bytes - done, block.size() * sizeof(uint64_t)));
    auto piece = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(block.data()), n);
    // Hashed from memory while writing, so the source need not be read back before the upload is
    // timed.
    hasher.update(piece);
    out.write(reinterpret_cast<const char*>(piece.data()), std::streamsize(n));
    done += n;
  }
  return hasher.finish();
}

// A file that cannot be hashed gives a default digest, which does not match the source's, so main
// reports it as different.
util::Sha256 hash_of(const fs::path& path) {
  auto digest = staging::hash_file(path);
  return digest ? *digest : util::Sha256{};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  bench::Conditions conditions;
  uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  fs::path work = base / ("kavri-staging-bench-" + std::to_string(::getpid()));
  // TMPDIR is pointed at this subfolder, so temporary files that honour it land on the chosen disk
  // and disappear with the work folder.
  fs::create_directories(work / "tmp");
  ::setenv("TMPDIR", (work / "tmp").c_str(), 1);
  uint64_t bytes = mib << 20;

  fakes::FakeRendezvous service;
  fakes::FakeStaging store(service, work / "store");
  // Twice the file size for both limits, as the encrypted package is somewhat larger than its
  // content: 1024 MiB gives 2147483648.
  store.set_capabilities(R"({"enabled":true,"max_file_bytes":)" + std::to_string(bytes * 2) +
                         R"(,"remaining_bytes":)" + std::to_string(bytes * 2) + "}");
  fakes::FakeIdentity sender, receiver;
  // The same tokens are registered with the service here and presented later, the sender's by the
  // upload and the receiver's by the pickup, so registration has to come first.
  sender.token = fakes::FakeRendezvous::new_token();
  receiver.token = fakes::FakeRendezvous::new_token();
  service.put_identity("SENDER0001", sender);
  service.put_identity("RECVER0001", receiver);
  // Ties the two halves together: the upload is addressed to the public key derived from this
  // seed, and the pickup is given the seed itself.
  staging::Key32 seed = staging::random_bytes();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, seed.data());

  std::printf("source: %llu MiB of incompressible data\n", (unsigned long long)mib);
  util::Sha256 source_digest = write_source(work / "big.bin", bytes);
  // Read after the source is written, so the generator's own memory is part of the baseline.
  long rss_start = peak_rss_mib();

  staging::StagingUploadInput in;
  in.items = {staging::StagingPackageInput::file("big.bin", work / "big.bin")};
  in.sender_code = "SENDER0001";
  in.receiver_code = "RECVER0001";
  in.edit_token = sender.token;
  in.receiver_endpoint_id = util::hex(std::span<const uint8_t>(pk, sizeof pk));
  in.rendezvous_url = service.url();
  auto started = std::chrono::steady_clock::now();
  // The input is moved from and must not be used afterwards. Packaging, encryption and upload
  // happen inside this one call, so they share one time.
  auto receipt = rt::block_on(staging::upload_package_with_cancel(std::move(in)));
  double upload_secs = seconds_since(started);
  if (!receipt) {
    std::fprintf(stderr, "upload failed: %s\n", receipt.error().chain().c_str());
    return 1;
  }
  long rss_upload = peak_rss_mib();
  std::printf("package + encrypt + upload: %.1f s, %.1f MiB/s, peak RSS %ld MiB\n", upload_secs,
              double(mib) / upload_secs, rss_upload);

  started = std::chrono::steady_clock::now();
  auto received = rt::block_on(staging::receive_pending(service.url(), "RECVER0001", receiver.token,
                                                        util::hex(seed), work / "out"));
  double pickup_secs = seconds_since(started);
  // One package was uploaded, so any count but 1 is a failure, even when the call itself
  // succeeded.
  if (!received || *received != 1) {
    std::fprintf(stderr, "pickup failed: %s\n",
                 received ? "nothing received" : received.error().chain().c_str());
    return 1;
  }
  // Taken before the restored file is hashed, so the check adds neither to this peak nor to the
  // pickup time.
  long rss_pickup = peak_rss_mib();
  bool same = hash_of(work / "out/big.bin") == source_digest;
  std::printf("download + decrypt + restore: %.1f s, %.1f MiB/s, peak RSS %ld MiB\n", pickup_secs,
              double(mib) / pickup_secs, rss_pickup);
  std::printf("peak RSS before the upload %ld MiB; restored file %s\n", rss_start,
              same ? "identical" : "DIFFERS");
  std::error_code ec;
  // The error_code form does not throw, so a failed clean-up cannot change the result.
  fs::remove_all(work, ec);
  return same ? 0 : 1;
}
