Attribute VB_Name = "Dmx"
' Calling Lumivar.dll from VB6 or 32-bit VBA. Lumivar.dll must be beside the program or the
' document, or give its full path after Lib.
Option Explicit

Private Declare Function Lumivar Lib "Lumivar.dll" () As Long
Private Declare Function CloseDmx Lib "Lumivar.dll" () As Long
' Pass the first element of a Byte array of 512: frame(0) is DMX slot 1.
Private Declare Function UpdateDmx Lib "Lumivar.dll" (ByRef frame As Byte) As Long
Private Declare Function SetDmxRate Lib "Lumivar.dll" (ByVal milliseconds As Long) As Long
Private Declare Function SetStartCode Lib "Lumivar.dll" (ByVal startCode As Long) As Long
Private Declare Sub Sleep Lib "kernel32" (ByVal milliseconds As Long)

Public Sub FadeChannelOne()
    Dim frame(0 To 511) As Byte
    Dim level As Long
    If Lumivar() <> 1 Then Exit Sub
    For level = 0 To 255 Step 15
        frame(0) = level
        UpdateDmx frame(0)
        Sleep 50
    Next level
    CloseDmx
End Sub
