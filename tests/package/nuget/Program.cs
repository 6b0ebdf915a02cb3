// The NuGet package's test host: the Program.cs of a console project made from scratch that
// takes the package by PackageReference, calling the library through the managed API alone.
// It says on its output what it handed over and what each call gave, one line each, for the
// test to compare: first the frames of a wrong length, each refused before the library is
// loaded, then an open, a start code, no pause, a whole frame as an array, a whole frame as a
// part of a larger one, and a close once the last levels have gone out.
using System;
using System.Threading;
using Lumivar;

static class Program
{
    // With no pause a frame takes its line time, 22.6 ms: the last levels go out with the next
    // frame to begin, and that one ends a frame later still; the margin is for a late sender.
    const int FramePeriodMilliseconds = 23;
    const int MarginMilliseconds = 40;

    static void Say(string line)
    {
        Console.WriteLine(line);
    }

    static void TryWrongLengths()
    {
        foreach (int length in new[] { 0, 511, 513 })
        {
            TryToHandOver(length + " bytes as an array", () => Dmx.UpdateDmx(new byte[length]));
            TryToHandOver(length + " bytes of a larger array",
                          () => Dmx.UpdateDmx(new ArraySegment<byte>(new byte[1024], 100, length)));
        }
    }

    static void TryToHandOver(string what, Func<int> handOver)
    {
        try
        {
            Say("UpdateDmx took " + what + ": " + handOver());
        }
        catch (ArgumentException refused)
        {
            Say("UpdateDmx refused " + what + ": " + refused.GetType().Name);
        }
    }

    static void WaitForTheLastLevelsToGoOut()
    {
        Thread.Sleep(2 * FramePeriodMilliseconds + MarginMilliseconds);
    }

    static int Main()
    {
        Say("process: " + (Environment.Is64BitProcess ? "64" : "32") + "-bit");
        TryWrongLengths();
        int opened = Dmx.Lumivar();
        Say("Lumivar: " + opened);
        if (opened != 1)
        {
            return 1;
        }
        Say("SetStartCode: " + Dmx.SetStartCode(44));
        Say("SetDmxRate: " + Dmx.SetDmxRate(0));

        var frame = new byte[Dmx.FrameLength];
        frame[0] = 128;
        frame[1] = 64;
        frame[511] = 32;
        Say("UpdateDmx of an array: " + Dmx.UpdateDmx(frame));
        WaitForTheLastLevelsToGoOut();

        // Slot 1 at offset 300 of a larger array, slot 512 at offset 811.
        var larger = new byte[1024];
        larger[299] = 99;
        larger[300] = 255;
        larger[811] = 16;
        larger[812] = 99;
        Say("UpdateDmx of a part of an array: " + Dmx.UpdateDmx(new ArraySegment<byte>(larger, 300, 512)));
        WaitForTheLastLevelsToGoOut();
        Say("CloseDmx: " + Dmx.CloseDmx());
        return 0;
    }
}
