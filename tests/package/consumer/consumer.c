/* A host program built against an installed BreloOndex: it must compile with
 * the installed header alone and run with the installed library. */
#include <breloondex.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    if (strcmp(ondex_version(), BRELOONDEX_VERSION_STRING) != 0) {
        fprintf(stderr, "library %s, header %s\n", ondex_version(), BRELOONDEX_VERSION_STRING);
        return 1;
    }
    int types = 0;
    while (ondex_tracer_type(types)) ++types;
    OndexControl* c = ondex_create();
    if (!c) return 1;
    ondex_put(c, ONDEX_DISPID_TRACER_TYP, 13);
    long long type = ondex_get(c, ONDEX_DISPID_TRACER_TYP);
    ondex_destroy(c);
    printf("BreloOndex %s: %d tracer types, TracerTyp %lld, event -2: %s\n", ondex_version(), types, type,
           ondex_strerror(ONDEX_EVENT_UNSUPPORTED));
    return type == 13 && types > 0 ? 0 : 1;
}
