#pragma once

// Every allocation of this test program passes through replaced global operators new, so a test
// can count what happens on the audio path between two points. The count is the calling thread's.
long long allocationCount();
