/* A Weston module for the Wayland window test: a seat with a keyboard that
 * types what it is told. Weston's headless backend has no input devices,
 * and Wayland lets no client type at another, so the test tells this
 * module, through the FIFO named by KN_WESTON_KEYS, one command a line:
 *
 *   key CODE 1|0   the key of Linux input code CODE goes down (1) or up (0),
 *                  the keyboard's focus first given to the topmost window
 *
 * Loaded with weston --modules=weston_keys.so. */
#include <errno.h>
#include <fcntl.h>
#include <libweston/libweston.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server.h>

/* libweston's input API, which libweston-10 exports to its backends but
 * does not install headers for. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec,
                      const char *seat_name);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);

struct keys {
  struct weston_compositor *compositor;
  struct weston_seat seat;
  int fd;
  char line[256];
  size_t used;
};

static void focus_topmost(struct keys *keys) {
  struct weston_keyboard *keyboard = weston_seat_get_keyboard(&keys->seat);
  struct weston_view *view;
  if (keyboard == NULL) return;
  /* view_list runs from the top down. */
  wl_list_for_each(view, &keys->compositor->view_list, link) {
    if (view->surface != NULL && view->surface->resource != NULL) {
      if (keyboard->focus != view->surface) weston_keyboard_set_focus(keyboard, view->surface);
      return;
    }
  }
}

static void run_command(struct keys *keys, const char *line) {
  unsigned code = 0;
  unsigned down = 0;
  struct timespec now;
  if (sscanf(line, "key %u %u", &code, &down) != 2) {
    fprintf(stderr, "weston_keys: not a command: %s\n", line);
    return;
  }
  focus_topmost(keys);
  clock_gettime(CLOCK_MONOTONIC, &now);
  notify_key(&keys->seat, &now, code,
             down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
             STATE_UPDATE_AUTOMATIC);
}

static int on_readable(int fd, uint32_t mask, void *data) {
  struct keys *keys = data;
  (void)mask;
  for (;;) {
    ssize_t n = read(fd, keys->line + keys->used, sizeof keys->line - 1 - keys->used);
    if (n <= 0) break;
    keys->used += (size_t)n;
    keys->line[keys->used] = '\0';
    char *end;
    while ((end = strchr(keys->line, '\n')) != NULL) {
      *end = '\0';
      run_command(keys, keys->line);
      keys->used -= (size_t)(end + 1 - keys->line);
      memmove(keys->line, end + 1, keys->used + 1);
    }
    if (keys->used == sizeof keys->line - 1) keys->used = 0; /* a line too long: dropped */
  }
  return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[]) {
  (void)argc;
  (void)argv;
  const char *path = getenv("KN_WESTON_KEYS");
  if (path == NULL) {
    fprintf(stderr, "weston_keys: KN_WESTON_KEYS names no FIFO\n");
    return -1;
  }
  struct keys *keys = calloc(1, sizeof *keys);
  if (keys == NULL) return -1;
  keys->compositor = compositor;
  /* Read and write: the FIFO never reads as ended while no one writes. */
  keys->fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (keys->fd < 0) {
    fprintf(stderr, "weston_keys: cannot open %s: %s\n", path, strerror(errno));
    free(keys);
    return -1;
  }
  weston_seat_init(&keys->seat, compositor, "kn-keys");
  if (weston_seat_init_keyboard(&keys->seat, NULL) < 0) {
    fprintf(stderr, "weston_keys: no keyboard\n");
    return -1;
  }
  wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), keys->fd,
                       WL_EVENT_READABLE, on_readable, keys);
  return 0;
}
