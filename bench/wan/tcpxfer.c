// One TCP transfer with the congestion control set on the socket (TCP_CONGESTION), for comparing
// with the system default that scp and rsync use.
//
//   tcpxfer recv ADDR PORT CC          accepts one connection, reads to the end, then prints
//                                      "bytes seconds MiB/s wrong" (seconds from accept to the
//                                      end; wrong: bytes that are not the sender's pattern)
//   tcpxfer send ADDR PORT CC BYTES SECONDS
//                                      sends BYTES, or what SECONDS allow, whichever ends first
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

// Every byte sent, so that the receiver can tell that what arrived is what was sent.
#define PATTERN 0x5a

static double now_s(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void die(const char *what) {
  perror(what);
  exit(1);
}

static void set_cc(int fd, const char *cc) {
  if (setsockopt(fd, IPPROTO_TCP, TCP_CONGESTION, cc, (socklen_t)strlen(cc)) != 0)
    die("TCP_CONGESTION");
}

static struct sockaddr_in addr_of(const char *host, const char *port) {
  struct sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons((unsigned short)atoi(port));
  if (inet_pton(AF_INET, host, &a.sin_addr) != 1) die("address");
  return a;
}

int main(int argc, char **argv) {
  if (argc >= 5 && strcmp(argv[1], "recv") == 0) {
    struct sockaddr_in a = addr_of(argv[2], argv[3]);
    int l = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    set_cc(l, argv[4]);
    if (bind(l, (struct sockaddr *)&a, sizeof a) != 0) die("bind");
    if (listen(l, 1) != 0) die("listen");
    printf("listening\n");
    fflush(stdout);
    int c = accept(l, NULL, NULL);
    if (c < 0) die("accept");
    double start = now_s();
    static char buf[1 << 20];
    unsigned long long total = 0, wrong = 0;
    ssize_t n;
    while ((n = read(c, buf, sizeof buf)) > 0) {
      total += (unsigned long long)n;
      for (ssize_t i = 0; i < n; ++i) wrong += buf[i] != PATTERN;
    }
    if (n < 0) die("read");
    double secs = now_s() - start;
    printf("%llu %.3f %.3f %llu\n", total, secs, (double)total / 1048576.0 / secs, wrong);
    return 0;
  }
  if (argc >= 7 && strcmp(argv[1], "send") == 0) {
    struct sockaddr_in a = addr_of(argv[2], argv[3]);
    unsigned long long want = strtoull(argv[5], NULL, 10);
    double limit = atof(argv[6]);
    int s = socket(AF_INET, SOCK_STREAM, 0);
    set_cc(s, argv[4]);
    if (connect(s, (struct sockaddr *)&a, sizeof a) != 0) die("connect");
    static char buf[1 << 16];
    memset(buf, PATTERN, sizeof buf);
    double start = now_s();
    unsigned long long sent = 0;
    while (sent < want && now_s() - start < limit) {
      size_t n = sizeof buf;
      if (want - sent < n) n = (size_t)(want - sent);
      ssize_t w = write(s, buf, n);
      if (w <= 0) die("write");
      sent += (unsigned long long)w;
    }
    close(s);
    return 0;
  }
  fprintf(stderr, "usage: tcpxfer recv ADDR PORT CC | send ADDR PORT CC BYTES SECONDS\n");
  return 2;
}
