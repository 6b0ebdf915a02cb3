// Calling Lumivar.dll from C#: opens the interface, fades DMX channel 1 up and channel 2 down,
// and closes again. The declarations are the same for .NET Framework and for .NET (Core, 5 and
// later).
//
// Put the Lumivar.dll of the process's bitness beside the program: the package's x86 one for a
// program built for x86, its x64 one for x64. A program built for Any CPU runs 64-bit on 64-bit
// Windows, except a .NET Framework one built with "Prefer 32-bit" (Visual Studio's default for
// such programs), which runs 32-bit; Environment.Is64BitProcess tells which.
using System;
using System.Runtime.InteropServices;
using System.Threading;

static class Dmx
{
    [DllImport("Lumivar.dll", CallingConvention = CallingConvention.StdCall)]
    public static extern int Lumivar();

    [DllImport("Lumivar.dll", CallingConvention = CallingConvention.StdCall)]
    public static extern int CloseDmx();

    // 512 bytes: byte i is the level of DMX slot i + 1.
    [DllImport("Lumivar.dll", CallingConvention = CallingConvention.StdCall)]
    public static extern int UpdateDmx(byte[] frame);

    [DllImport("Lumivar.dll", CallingConvention = CallingConvention.StdCall)]
    public static extern int SetDmxRate(int milliseconds);

    [DllImport("Lumivar.dll", CallingConvention = CallingConvention.StdCall)]
    public static extern int SetStartCode(int startCode);

    const int FramePeriodMilliseconds = 23 + 30; // line time, rounded up, and the default pause
    const int MarginMilliseconds = 20; // for a sender that wakes a little late

    static int Main()
    {
        var frame = new byte[512];
        if (Lumivar() != 1)
        {
            Console.Error.WriteLine("The interface did not open; the library has said why.");
            return 1;
        }
        for (int level = 0; level <= 255; level += 15)
        {
            frame[0] = (byte)level;         // channel 1
            frame[1] = (byte)(255 - level); // channel 2
            UpdateDmx(frame);               // copied at once: the array is ours again
            Thread.Sleep(50);
        }
        // CloseDmx stops the line at once, so the last levels are given time to go out first.
        // They go out with the next frame to begin, up to a frame period away (22.6 ms of line
        // time and the pause after it, 30 ms unless SetDmxRate said otherwise), and that frame
        // ends where the break of the one after it begins, a frame period later still.
        Thread.Sleep(2 * FramePeriodMilliseconds + MarginMilliseconds);
        CloseDmx();
        return 0;
    }
}
