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
    /* A vendor driver was created: "Driver created...", "driver for ... started." */
    ONDEX_EVENT_DRIVER_STARTED = 2,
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
    /* The end of a session: "Port closed." */
    ONDEX_EVENT_SESSION_END = 19,
    /* The OMA message link, 20 to 29: a message goes out. */
    ONDEX_EVENT_MESSAGE_SENT = 20,
    /* The tracer did not acknowledge the last answer; the shape is kept. */
    ONDEX_EVENT_LAST_ANSWER_UNACKNOWLEDGED = 27,
    /* The tracer's reply to a message: "ACK got!", or the byte that came instead. */
    ONDEX_EVENT_ACK_RECEIVED = 28,
    /* The tracer refused a message ("NAK got!"); it goes out again. */
    ONDEX_EVENT_NAK_RECEIVED = 29,
    /* Waiting and reading steps, 30 to 42: waiting for the tracer's answer. */
    ONDEX_EVENT_WAITING_FOR_ANSWER = 31,
    /* Test mode reads the session from a file: "Read Test.oma ..." */
    ONDEX_EVENT_TEST_FILE_READ = 42,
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
    /* The reader is ready ("OMA Reader."), then scans ("Scanning OMA data ..."). */
    ONDEX_EVENT_OMA_READER_READY = 302,
    ONDEX_EVENT_OMA_SCANNING = 303,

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
    /* The operator cancelled at the tracer: "Tracing canceld." */
    ONDEX_EVENT_CANCELLED_AT_TRACER = -98,
    /* A link error, a driver's failure with a text, or the data a driver
     * waited for did not come. */
    ONDEX_EVENT_LINK_ERROR = -99,
    /* A serial port could not be opened ("ERROR:Invalid handle"), or the
     * build has no device links. */
    ONDEX_EVENT_PORT_OPEN_FAILED = -110,
    /* Stop: "Tracer stopped ." */
    ONDEX_EVENT_STOPPED = -123,
    /* SetData: the OMA text is an answer without the job ("ANS_JOB expected ..."),
     * or no answer at all ("RESPOND_PACKET expected ..."). */
    ONDEX_EVENT_OMA_NO_JOB = -304,
    ONDEX_EVENT_OMA_NOT_AN_ANSWER = -305,
    /* SetData: "Input string ecxeeds expected size." */
    ONDEX_EVENT_INPUT_TOO_LONG = -310,
    /* The job failed with a text (the event's text). Start raises it, and
     * returns -1 without a job, when the driver has no folder for its files
     * (no home folder): the text says what is missing and how to set it. */
    ONDEX_EVENT_FAILED_WITH_TEXT = -443,
    /* The job failed otherwise: "Tracefunction stopped with error!". A
     * failure that carries a code n is reported as -n with the same text. */
    ONDEX_EVENT_FAILED = -444,
    /* Start or SetData while a job's thread runs: "Tracer thread already active." */
    ONDEX_EVENT_THREAD_ACTIVE = -993,
    /* GetData failed: "Tracefunction stopped with error %d!" */
    ONDEX_EVENT_OUTPUT_FAILED = -998,
    /* The driver's job ended with an error: "Tracefunction stopped with error!" */
    ONDEX_EVENT_JOB_FAILED = -999,
    /* No tracer connected to a passive network link in time ("Timeout"). */
    ONDEX_EVENT_NO_TRACER_CONNECTED = -4243
};

#endif
