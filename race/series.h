#pragma once
// Points series: a finished race is recorded as the current event of the
// series being ridden (at race reset and at the world's teardown).
// No series is ridden yet: nothing is recorded.
void series_record_event();
