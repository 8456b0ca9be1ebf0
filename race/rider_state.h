#pragma once
// A rider's place in the race as judged against the live standings: finished
// when the leader has finished and the rider has ended a lap since, off course
// (overdue) when its next gate is late by the pace of the riders ahead.
#include "bike/bike.h"

// 1 when the rider has finished: its flag is set, or the leader of the
// standings has passed the finish gate and the rider's latest lap ended no
// earlier than the leader's finish (the flag is then set). 0 without gates.
int race_check_finished(Bike* b);
// 1 when the rider has finished, or more than the off-course bias (g_net) has
// passed since its last gate and the first rider ahead with stamps at both
// ends of the rider's next stretch took that stretch more than off-course
// scale times faster than the rider has been on it. Never within the bias of
// the last gate, never with at most one rider in the standings.
int race_rider_off_course(Bike* b);
