/* Watches the screen for a colour, the way a viewer would notice a picture appear. Reads
 * requests from standard input, one a line:
 *
 *   wait RRGGBB TIMEOUT_MS   answers "seen EPOCH_MS" once the colour covers a run of pixels on
 *                            one of a few rows across the screen, or "timeout EPOCH_MS"
 *   quit
 *
 * Only a handful of full-width rows are read per poll (XGetImage on the root window), so the
 * watcher costs little CPU next to the players it times. A run of 24 pixels in a row is asked
 * for so that an anti-aliased edge or a small icon of a similar shade never counts. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kRows = 7, kRun = 24, kTolerance = 40 };

static double epoch_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int near(long a, long b) { return labs(a - b) <= kTolerance; }

/* Whether row `y` holds `kRun` pixels in a row close to (r, g, b). */
static int row_has(Display* d, Window root, int width, int y, int r, int g, int b) {
  XImage* img = XGetImage(d, root, 0, y, (unsigned)width, 1, AllPlanes, ZPixmap);
  if (!img) return 0;
  int run = 0, found = 0;
  for (int x = 0; x < width && !found; ++x) {
    unsigned long p = XGetPixel(img, x, 0);
    long pr = (long)((p & img->red_mask) >> 16), pg = (long)((p & img->green_mask) >> 8),
         pb = (long)(p & img->blue_mask);
    run = near(pr, r) && near(pg, g) && near(pb, b) ? run + 1 : 0;
    found = run >= kRun;
  }
  XDestroyImage(img);
  return found;
}

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "pixel_wait: cannot open the display\n");
    return 1;
  }
  Window root = DefaultRootWindow(d);
  int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
  setvbuf(stdout, NULL, _IOLBF, 0);
  printf("ready\n");
  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    unsigned colour = 0;
    double timeout = 0;
    if (strncmp(line, "quit", 4) == 0) break;
    if (sscanf(line, "wait %6x %lf", &colour, &timeout) != 2) {
      printf("error bad request\n");
      continue;
    }
    int r = (int)(colour >> 16) & 0xff, g = (int)(colour >> 8) & 0xff, b = (int)colour & 0xff;
    double end = epoch_ms() + timeout;
    int seen = 0;
    while (!seen && epoch_ms() < end) {
      for (int i = 1; i <= kRows && !seen; ++i) {
        seen = row_has(d, root, width, height * i / (kRows + 1), r, g, b);
      }
      if (!seen) {
        struct timespec pause = {0, 2 * 1000 * 1000};
        nanosleep(&pause, NULL);
      }
    }
    printf("%s %.3f\n", seen ? "seen" : "timeout", epoch_ms());
  }
  XCloseDisplay(d);
  return 0;
}
