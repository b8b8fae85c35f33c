/* C interface of the BreloOndex tracer control, for any host.
 * Strings are UTF-8. Every function is called from the host's thread; events
 * from the trace job wait until the host calls ondex_dispatch (or polls the
 * descriptor of ondex_event_fd). */
#ifndef BRELOONDEX_H
#define BRELOONDEX_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ONDEX_API __attribute__((visibility("default")))
#else
#define ONDEX_API
#endif

typedef struct OndexControl OndexControl;

ONDEX_API OndexControl* ondex_create(void);
/* Stops a running job first. */
ONDEX_API void ondex_destroy(OndexControl*);
/* Properties by DISPID: 1-7, 11, 12, 15, 16; 0 for any other id. */
ONDEX_API long long ondex_get(OndexControl*, int dispid);
/* 0, or -1 for an unknown DISPID. */
ONDEX_API int ondex_put(OndexControl*, int dispid, long long value);
ONDEX_API int ondex_start(OndexControl*);
ONDEX_API int ondex_stop(OndexControl*);
/* Free with ondex_free. */
ONDEX_API char* ondex_get_data(OndexControl*, int type);
ONDEX_API int ondex_set_data(OndexControl*, int type, const char* data);
/* Blocks about 7 s while it listens. Free with ondex_free. */
ONDEX_API char* ondex_get_ip_tracers(OndexControl*);
ONDEX_API void ondex_free(char*);

typedef void (*OndexEventFn)(void* user, int code, const char* text);
/* Called for every event raised, on the thread that raises it. */
ONDEX_API void ondex_on_event(OndexControl*, OndexEventFn fn, void* user);
/* 1 while a trace job runs on its thread, else 0. */
ONDEX_API int ondex_running(OndexControl*);
/* Readable while posted events wait. */
ONDEX_API int ondex_event_fd(OndexControl*);
/* Raises waiting events on this thread, in order; returns how many; waits up
 * to timeout_ms (negative: without limit) for the first. */
ONDEX_API int ondex_dispatch(OndexControl*, int timeout_ms);

#ifdef __cplusplus
}
#endif

#endif
