// Calling Lumivar.dll from C#. Put the Lumivar.dll of the program's bitness beside it: the
// package's x86 one for a program built for x86, its x64 one for x64 (and for Any CPU on
// 64-bit Windows).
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

    static void Main()
    {
        var frame = new byte[512];
        if (Lumivar() != 1) return;
        for (int level = 0; level <= 255; level += 15)
        {
            frame[0] = (byte)level;
            UpdateDmx(frame);
            Thread.Sleep(50);
        }
        CloseDmx();
    }
}
