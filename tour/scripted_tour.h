// The tour a newcomer gets with no display of their own: the real tester, beside the
// library and the virtual interface, driven as a person would drive it (open the interface,
// answer the boxes, ramp a few channels, set a start code and a pause, close), while the
// monitor watches its line. It prints what it does and what the line carried, and keeps
// pictures of both windows taken while frames go out.
#ifndef LUMIVAR_TOUR_SCRIPTED_TOUR_H
#define LUMIVAR_TOUR_SCRIPTED_TOUR_H

// The tester, the library, the virtual interface and the monitor are beside this program;
// the pictures go there too. True when everything went as it should.
bool RunScriptedTour();

#endif
