Attribute VB_Name = "Dmx"
' Calling Lumivar.dll from VBA or VB6. Lumivar.dll must be beside the program or the document,
' or give its full path after Lib. 64-bit Office loads only the 64-bit Lumivar.dll (the
' package's x64 folder), 32-bit Office and VB6 only the 32-bit one (x86).
Option Explicit

#If VBA7 Then
' VBA 7 (Office 2010 and later, 32-bit and 64-bit): declarations marked PtrSafe.
Private Declare PtrSafe Function Lumivar Lib "Lumivar.dll" () As Long
Private Declare PtrSafe Function CloseDmx Lib "Lumivar.dll" () As Long
' Pass the first element of a Byte array of 512: frame(0) is DMX slot 1.
Private Declare PtrSafe Function UpdateDmx Lib "Lumivar.dll" (ByRef frame As Byte) As Long
Private Declare PtrSafe Function SetDmxRate Lib "Lumivar.dll" (ByVal milliseconds As Long) As Long
Private Declare PtrSafe Function SetStartCode Lib "Lumivar.dll" (ByVal startCode As Long) As Long
Private Declare PtrSafe Sub Sleep Lib "kernel32" (ByVal milliseconds As Long)
#Else
' VB6 and older VBA, 32-bit only.
Private Declare Function Lumivar Lib "Lumivar.dll" () As Long
Private Declare Function CloseDmx Lib "Lumivar.dll" () As Long
' Pass the first element of a Byte array of 512: frame(0) is DMX slot 1.
Private Declare Function UpdateDmx Lib "Lumivar.dll" (ByRef frame As Byte) As Long
Private Declare Function SetDmxRate Lib "Lumivar.dll" (ByVal milliseconds As Long) As Long
Private Declare Function SetStartCode Lib "Lumivar.dll" (ByVal startCode As Long) As Long
Private Declare Sub Sleep Lib "kernel32" (ByVal milliseconds As Long)
#End If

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
