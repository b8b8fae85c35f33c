/* Codes of the tracer control's events (TraceEvent, the callback of
 * ondex_on_event). Each event has a code and a free text. Positive codes are
 * progress and information, 9 is the success of a job; negative codes are
 * failures or the end of a job. Each protocol numbers its own steps inside
 * the ranges below. */
#ifndef ONDEX_EVENTS_H
#define ONDEX_EVENTS_H

enum OndexEvent {
    /* Start: "Tracer started", "Shape from file." */
    ONDEX_EVENT_STARTED = 0,
    /* Start: "Tracer-thread created." (device drivers' constructors report
     * "Connecting tracer..." with the same code, before anyone listens) */
    ONDEX_EVENT_THREAD_CREATED = 1,
    /* The job opens its link: "Opening serial port." */
    ONDEX_EVENT_OPENING_PORT = 5,
    /* The operator is asked to start the tracer. */
    ONDEX_EVENT_PROMPT = 8,
    /* The job's data are complete ("Data successfully received." and
     * variants): GetData in the handler of this event finds the shape. */
    ONDEX_EVENT_SUCCESS = 9,
    /* Steps of a session or dialogue: 10 to 13, and 19 for its end. The
     * first request (an OMA session's "Sending ini-command.") and the
     * request for the data. */
    ONDEX_EVENT_FIRST_REQUEST = 10,
    ONDEX_EVENT_DATA_REQUEST = 12,
    /* Earlier drivers reported their success as 15 with "successfully" in
     * its text; hosts may take it as 9. */
    ONDEX_EVENT_EARLIER_SUCCESS = 15,
    /* The OMA message link, 20 to 29: a message goes out. */
    ONDEX_EVENT_MESSAGE_SENT = 20,
    /* Waiting and reading steps, 30 to 42: waiting for the tracer's answer. */
    ONDEX_EVENT_WAITING_FOR_ANSWER = 31,
    /* Output builders (GetData): created, built. */
    ONDEX_EVENT_BUILDER_CREATED = 50,
    ONDEX_EVENT_BUILDER_DONE = 51,
    /* Stop: "Stop() called.", "Thread still active.", "Thread ended.", "Cleanup." */
    ONDEX_EVENT_STOP_STEP = 98,
    /* Information: the start banner, "Parameter from cfg file imported!" */
    ONDEX_EVENT_INFO = 99,
    /* Protocol traces of a session. */
    ONDEX_EVENT_PROTOCOL_TRACE = 199,
    /* LAN discovery (GetIPTracers): 200 to 211, negated for its failures. */
    ONDEX_EVENT_DISCOVERY = 200,
    /* The OMA buffer reader of SetData: 301 to 305, negated for its failures. */
    ONDEX_EVENT_OMA_READER = 301,

    /* Start: "Creating of tracer-thread failed." */
    ONDEX_EVENT_THREAD_FAILED = -1,
    /* "Unsupported tracertype.", "Unsupported output type.", "Unsupported format type." */
    ONDEX_EVENT_UNSUPPORTED = -2,
    /* A driver that needs a device was started without one (Port 0). */
    ONDEX_EVENT_TEST_MODE = -3,
    /* "Tracefunction cancled!": the job ended by Stop. */
    ONDEX_EVENT_CANCELLED = -9,
    /* SetData: the import raised an error ("ERROR -87."). */
    ONDEX_EVENT_IMPORT_FAILED = -87,
    /* A link error, or the data a driver waited for did not come. */
    ONDEX_EVENT_LINK_ERROR = -99,
    /* Stop: "Tracer stopped ." */
    ONDEX_EVENT_STOPPED = -123,
    /* The job failed with a text (the event's text). */
    ONDEX_EVENT_FAILED_WITH_TEXT = -443,
    /* The job failed otherwise: "Tracefunction stopped with error!". A
     * failure that carries a code n is reported as -n with the same text. */
    ONDEX_EVENT_FAILED = -444,
    /* Start or SetData while a job's thread runs: "Tracer thread already active." */
    ONDEX_EVENT_THREAD_ACTIVE = -993,
    /* GetData failed: "Tracefunction stopped with error %d!" */
    ONDEX_EVENT_OUTPUT_FAILED = -998,
    /* The driver's job ended with an error: "Tracefunction stopped with error!" */
    ONDEX_EVENT_JOB_FAILED = -999
};

#endif
