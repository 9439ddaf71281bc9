// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
