// The shape operators. Each rewrites the walk's current list: the paths collected before the
// operator within its group. They are pure geometry: no host calls, no shared state. One
// header per operator family; this one gathers them for the operator table and its tests.
#pragma once

#include "shapes/Exclude.h"
#include "shapes/Merge.h"
#include "shapes/Offset.h"
#include "shapes/PuckerBloat.h"
#include "shapes/Repeater.h"
#include "shapes/RoundCorners.h"
#include "shapes/Trim.h"
#include "shapes/Twist.h"
#include "shapes/ZigZag.h"
