#pragma once

// The texts of the numeric fields, in four parts: which characters a field keeps, how a stored
// text reads as a number, how a number is shown, and the text that setting a value stores. Every
// call takes the regional settings in force.
#include "character_rule.h"
#include "number_display.h"
#include "number_reading.h"
#include "set_value_text.h"
