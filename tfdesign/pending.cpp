// pending.cpp - Design menu items whose dialogues are not written yet: each returns straight
// to the Design menu. Remove an entry here when its dialogue lands.
#include "tf.h"

namespace tf {

void plant_from_gs(TfState&) {}
void enter_plant(TfState&) {}
void enter_controller(TfState&) {}
void loop_frequency_response(TfState&, bool) {}
void time_response(TfState&) {}

}  // namespace tf
