/* C interface of the BreloOndex tracer control, for any host.
 * Strings are UTF-8. Every function is called from the host's thread; events
 * from the trace job wait until the host calls ondex_dispatch (or polls the
 * descriptor of ondex_event_fd, or on Windows waits on ondex_event_handle). */
#ifndef BRELOONDEX_H
#define BRELOONDEX_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(ONDEX_BUILDING_DLL)
#define ONDEX_API __declspec(dllexport)
#else
#define ONDEX_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define ONDEX_API __attribute__((visibility("default")))
#else
#define ONDEX_API
#endif

typedef struct OndexControl OndexControl;

/* Dispatch ids (DISPIDs) of the control's properties and methods. */
enum OndexDispid {
    ONDEX_DISPID_TRACER_TYP = 1,
    ONDEX_DISPID_CHAR_LENGTH = 2,
    ONDEX_DISPID_STOP_LENGTH = 3,
    ONDEX_DISPID_RATE = 4,
    ONDEX_DISPID_PARITY = 5,
    ONDEX_DISPID_FLOW_CTRL = 6,
    ONDEX_DISPID_PORT = 7,
    ONDEX_DISPID_START = 8,
    ONDEX_DISPID_STOP = 9,
    ONDEX_DISPID_GET_DATA = 10,
    ONDEX_DISPID_IP_ADDRESS = 11,
    ONDEX_DISPID_IP_PORT = 12,
    ONDEX_DISPID_GET_IP_TRACERS = 13,
    ONDEX_DISPID_SET_DATA = 14,
    ONDEX_DISPID_IP_ADDR_ALT = 15, /* the same value as ONDEX_DISPID_IP_ADDRESS */
    ONDEX_DISPID_IP_PORT_ALT = 16  /* the same value as ONDEX_DISPID_IP_PORT */
};

/* No function lets a C++ exception out: a failure inside one gives what it
 * gives for a null control (-1 for int results that report errors, 0 for
 * ondex_get, ondex_running and ondex_dispatch, NULL for strings). */

ONDEX_API OndexControl* ondex_create(void);
/* Stops a running job first. */
ONDEX_API void ondex_destroy(OndexControl*);
/* Properties by DISPID (the property ids of enum OndexDispid); 0 for any other id. */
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
/* Called for every event raised, on the thread that raises it. On 32-bit
 * Windows the handler must not throw: the DLL's statically linked runtime
 * cannot unwind the host's frames, and the process would end. */
ONDEX_API void ondex_on_event(OndexControl*, OndexEventFn fn, void* user);
/* 1 while this control's trace job runs on its thread, else 0. */
ONDEX_API int ondex_running(OndexControl*);
/* Readable while posted events wait (Linux; -1 on Windows). */
ONDEX_API int ondex_event_fd(OndexControl*);
/* Windows: a manual-reset event object, signalled while posted events wait,
 * for WaitForSingleObject or MsgWaitForMultipleObjects; NULL elsewhere. */
ONDEX_API void* ondex_event_handle(OndexControl*);
/* Raises waiting events on this thread, in order; returns how many; waits up
 * to timeout_ms (negative: without limit) for the first. */
ONDEX_API int ondex_dispatch(OndexControl*, int timeout_ms);

#ifdef __cplusplus
}
#endif

#endif
