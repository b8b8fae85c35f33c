#pragma once
// The Excelon's outlines as radius and angle pairs (radii in 1/1000 mm,
// angles in 1/10000 radian) and the measures of its answer, turned into the
// shape record: re-centred on the box centre and resampled to 1000 radii.
#include <vector>

#include "core/shape_record.h"

namespace ondex::devices::excelon {

struct Side {
    bool hasData = false;
    std::vector<int> radii, angles;
    float circ = 0, curve = 0, tilt = 0;
};

struct Answer {
    Side right, left;
    int count = 0;  // points per side
    float fpd = 0, layout = 0;
    int ftype = 0;
};

// Moves the points of a side to polar form around the middle of their box.
void Recentre(Side& side, int count);

// The radius at angle t (radians of the shape record) in 1/100 mm, 0 when
// the neighbouring points do not separate.
int RadiusAt(const Answer& answer, bool right, double t, int tracerType);

// Fills the cleared record; re-centres copies of the answer's sides.
void DecodeAnswer(Answer answer, int tracerType, ShapeRecord& shape);

}  // namespace ondex::devices::excelon
