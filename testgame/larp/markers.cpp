// The layer host variant whose program names a PlayStation pad reader of its
// own: the marker text sits in its read-only data.
extern "C" __declspec(dllexport) const char larpReaderMarker[] = "PlayStation pad connected";
