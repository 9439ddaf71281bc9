// Off states of interfaces Spawn by Hash calls whose areas are not in the
// menu yet; each goes when its area lands.
