#pragma once
// The OMA tracer families that answer the tracer's session as the host. They
// differ only in their session profile (answers, prompt, time-out, CRC rule,
// event codes); GENOMA and INDOOMA also fill the shape record more simply.
#include "oma/oma_session.h"

namespace ondex {

class GENOMA final : public OmaHostDriver {
public:
    GENOMA();
    // -92 without data, -93 when the last answer held no shape.
    int GetShape(ShapeRecord& shape) override;
};

class INDOOMA final : public OmaHostDriver {
public:
    INDOOMA();
    int GetShape(ShapeRecord& shape) override;
};

class PhiOMA final : public OmaHostDriver {
public:
    PhiOMA();
};

class eTess final : public OmaHostDriver {
public:
    eTess();
};

class WECOTRC3 final : public OmaHostDriver {
public:
    WECOTRC3();
};

class FR50 final : public OmaHostDriver {
public:
    FR50();
};

class BriotSFN2 final : public OmaHostDriver {
public:
    BriotSFN2();
};

class GT3000OMA final : public OmaHostDriver {
public:
    GT3000OMA();
};

class GT5000OMA final : public OmaHostDriver {
public:
    GT5000OMA();
};

}  // namespace ondex
