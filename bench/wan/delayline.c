// A user-space delay line between two network namespaces: it makes one TUN device in each, and
// moves every packet that one side sends to the other side's device after a fixed one-way delay,
// random loss and a rate limit with a bounded queue, each direction on its own. The kernel here
// has no netem; this stands in for a long internet path.
//
//   delayline [-c CONTROL] NS_A NS_B AB_SPEC [BA_SPEC]
//   SPEC = delay_ms,loss_pct,rate_mbit,queue_ms   (rate 0: unlimited; BA defaults to AB)
//
// CONTROL names a file read every 200 ms (missing or empty: a plain path), of lines
//   drop_above N   every packet of more than N bytes (IP header included) is dropped, both ways,
//                  as on a route that lost its ICMP "too big" (0: none dropped)
//   cut 1          the link is cut: every packet, queued ones too, is dropped (cut 0: back)
// so a fault starts and ends with a write of the file (write a new file and rename it over).
//
// The devices are "dla" in NS_A and "dlb" in NS_B, up, without addresses; the caller gives them
// their addresses (point to point) once "ready" is printed. It runs until killed.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#define SLOTS 32768
#define SLOT_BYTES 2048

struct spec {
  double delay_ns, loss, rate_bps, queue_ns;
};

struct packet {
  uint64_t due;
  uint16_t len;
  uint8_t bytes[SLOT_BYTES];
};

// One direction: packets read from `in`, written to `out` when due.
struct direction {
  int in, out;
  struct spec spec;
  struct packet *ring;
  size_t head, count;
  uint64_t free_at;  // when the rate limiter has sent everything queued so far
  uint64_t passed, lost, dropped, too_big, cut;
};

// What the control file says now.
struct faults {
  unsigned long drop_above;  // 0: none
  int cut;
};
static struct faults faults;

static void read_control(const char *path) {
  struct faults f = {0, 0};
  FILE *in = fopen(path, "r");
  if (in) {
    char key[64];
    unsigned long value;
    while (fscanf(in, "%63s %lu", key, &value) == 2) {
      if (strcmp(key, "drop_above") == 0) f.drop_above = value;
      else if (strcmp(key, "cut") == 0) f.cut = value != 0;
    }
    fclose(in);
  }
  if (f.drop_above != faults.drop_above || f.cut != faults.cut) {
    fprintf(stderr, "control: drop_above %lu cut %d\n", f.drop_above, f.cut);
    fflush(stderr);
  }
  faults = f;
}

static uint64_t now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

static uint64_t rng_state = 0x9E3779B97F4A7C15ull;
static double uniform(void) {
  rng_state ^= rng_state << 13;
  rng_state ^= rng_state >> 7;
  rng_state ^= rng_state << 17;
  return (double)(rng_state >> 11) / 9007199254740992.0;
}

static void die(const char *what) {
  perror(what);
  exit(1);
}

// A TUN device `name` inside namespace `ns` (the process enters it for the ioctl only).
static int make_tun(const char *ns, const char *name) {
  char path[256];
  snprintf(path, sizeof path, "/var/run/netns/%s", ns);
  int self = open("/proc/self/ns/net", O_RDONLY);
  int target = open(path, O_RDONLY);
  if (self < 0 || target < 0) die("open namespace");
  if (setns(target, CLONE_NEWNET) != 0) die("setns");
  int fd = open("/dev/net/tun", O_RDWR | O_NONBLOCK);
  if (fd < 0) die("open /dev/net/tun");
  struct ifreq ifr;
  memset(&ifr, 0, sizeof ifr);
  ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
  strncpy(ifr.ifr_name, name, IFNAMSIZ - 1);
  if (ioctl(fd, TUNSETIFF, &ifr) != 0) die("TUNSETIFF");
  int sock = socket(AF_INET, SOCK_DGRAM, 0);
  if (ioctl(sock, SIOCGIFFLAGS, &ifr) != 0) die("SIOCGIFFLAGS");
  ifr.ifr_flags |= IFF_UP;
  if (ioctl(sock, SIOCSIFFLAGS, &ifr) != 0) die("SIOCSIFFLAGS");
  close(sock);
  if (setns(self, CLONE_NEWNET) != 0) die("setns back");
  close(self);
  close(target);
  return fd;
}

static struct spec parse_spec(const char *text) {
  double d = 0, l = 0, r = 0, q = 0;
  if (sscanf(text, "%lf,%lf,%lf,%lf", &d, &l, &r, &q) != 4) {
    fprintf(stderr, "bad spec %s (delay_ms,loss_pct,rate_mbit,queue_ms)\n", text);
    exit(2);
  }
  struct spec s = {d * 1e6, l / 100.0, r * 1e6, q * 1e6};
  return s;
}

// Reads what the device holds: each packet is lost, dropped at a full queue, or queued.
static void take_in(struct direction *d, uint64_t now) {
  static uint8_t scratch[SLOT_BYTES];
  for (int i = 0; i < 256; ++i) {
    struct packet *slot = d->count < SLOTS ? &d->ring[(d->head + d->count) % SLOTS] : NULL;
    ssize_t n = read(d->in, slot ? slot->bytes : scratch, SLOT_BYTES);
    if (n <= 0) return;
    if (faults.cut) {
      ++d->cut;
      continue;
    }
    if (faults.drop_above > 0 && (unsigned long)n > faults.drop_above) {
      ++d->too_big;
      continue;
    }
    if (d->spec.loss > 0 && uniform() < d->spec.loss) {
      ++d->lost;
      continue;
    }
    uint64_t leave = now;
    if (d->spec.rate_bps > 0) {
      uint64_t start = d->free_at > now ? d->free_at : now;
      if (d->spec.queue_ns > 0 && (double)(start - now) > d->spec.queue_ns) {
        ++d->dropped;
        continue;
      }
      leave = start + (uint64_t)((double)n * 8.0 * 1e9 / d->spec.rate_bps);
      d->free_at = leave;
    }
    if (!slot) {
      ++d->dropped;
      continue;
    }
    slot->len = (uint16_t)n;
    slot->due = leave + (uint64_t)d->spec.delay_ns;
    ++d->count;
  }
}

static void give_out(struct direction *d, uint64_t now) {
  while (d->count > 0) {
    struct packet *p = &d->ring[d->head];
    if (p->due > now) return;
    if (faults.cut) {
      ++d->cut;
    } else {
      if (write(d->out, p->bytes, p->len) < 0 && errno == EAGAIN) return;
      ++d->passed;
    }
    d->head = (d->head + 1) % SLOTS;
    --d->count;
  }
}

static volatile sig_atomic_t stop = 0;
static void on_signal(int sig) {
  (void)sig;
  stop = 1;
}

int main(int argc, char **argv) {
  const char *control = NULL;
  if (argc > 2 && strcmp(argv[1], "-c") == 0) {
    control = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc < 4) {
    fprintf(stderr, "usage: %s [-c CONTROL] NS_A NS_B AB_SPEC [BA_SPEC]\n", argv[0]);
    return 2;
  }
  int a = make_tun(argv[1], "dla");
  int b = make_tun(argv[2], "dlb");
  struct direction dirs[2] = {
      {.in = a, .out = b, .spec = parse_spec(argv[3])},
      {.in = b, .out = a, .spec = parse_spec(argc > 4 ? argv[4] : argv[3])},
  };
  for (int i = 0; i < 2; ++i) {
    dirs[i].ring = calloc(SLOTS, sizeof(struct packet));
    if (!dirs[i].ring) die("calloc");
  }
  rng_state ^= (uint64_t)getpid() << 17;
  signal(SIGTERM, on_signal);
  signal(SIGINT, on_signal);
  printf("ready\n");
  fflush(stdout);
  uint64_t control_at = 0;  // when the control file is read next
  while (!stop) {
    uint64_t now = now_ns();
    if (control && now >= control_at) {
      read_control(control);
      control_at = now + 200000000ull;
    }
    for (int i = 0; i < 2; ++i) {
      take_in(&dirs[i], now);
      give_out(&dirs[i], now);
    }
    uint64_t next = UINT64_MAX;
    for (int i = 0; i < 2; ++i)
      if (dirs[i].count > 0 && dirs[i].ring[dirs[i].head].due < next)
        next = dirs[i].ring[dirs[i].head].due;
    struct pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    now = now_ns();
    uint64_t wake = now + 1000000000ull;
    if (next < wake) wake = next;
    if (control && control_at < wake) wake = control_at;
    uint64_t ns = wake > now ? wake - now : 0;
    struct timespec wait = {(time_t)(ns / 1000000000ull), (long)(ns % 1000000000ull)};
    ppoll(fds, 2, &wait, NULL);
  }
  for (int i = 0; i < 2; ++i)
    fprintf(stderr, "%s: passed %llu lost %llu dropped %llu too_big %llu cut %llu\n",
            i == 0 ? "a->b" : "b->a", (unsigned long long)dirs[i].passed,
            (unsigned long long)dirs[i].lost, (unsigned long long)dirs[i].dropped,
            (unsigned long long)dirs[i].too_big, (unsigned long long)dirs[i].cut);
  return 0;
}
