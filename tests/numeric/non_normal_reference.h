// non_normal_reference.h - matrices far from normal, whose eigenvalues neither the 32-bit route
// nor the QR iteration in double gets right: deadbeat closed loops A - b f of plants with two
// nearly equal poles (b = [1 ... 1]', gains of 1E+07 to 5E+08 by Ackermann's formula in double,
// rounded to 32-bit and subtracted in 32-bit), and a fifth-order placement with gains of 1E+06
// whose eigenvalues not even its exactly formed characteristic polynomial fixes to 32-bit
// accuracy. The roots are those of the characteristic polynomials formed in rational
// arithmetic from the stored elements (to double accuracy); for the last matrix, the values
// the 32-bit route shows.
#pragma once

namespace non_normal {

struct Case {
  const char* name;
  int n;
  float A[6][6];
  double re[6];  // the exact roots (shown32 false) or the 32-bit values (shown32 true)
  double im[6];
  bool shown32;
};

// A = [.5 .2 0; 0 .8 0; 0 0 .8000001]: the 32-bit route shows -1.33 +- j5792.6 and 0.667,
// the QR iteration in double -0.86 +- j0.69 and 0.053.
inline const Case deadbeat_3 = {"deadbeat_order_3",
                                3,
                                {{-3.66666508f, 28633118.0f, -28633116.0f},
                                 {-4.16666508f, 28633118.0f, -28633116.0f},
                                 {-4.16666508f, 28633118.0f, -28633116.0f}},
                                {-0.833332539, -0.833332539, 0},
                                {-0.552771996, 0.552771996, 0},
                                false};

// A = diag(.5, .7, .8, .8000001).
inline const Case deadbeat_4 = {"deadbeat_order_4",
                                4,
                                {{3.97222137f, -120.049866f, 229064864.0f, -229064752.0f},
                                 {3.47222137f, -119.349869f, 229064864.0f, -229064752.0f},
                                 {3.47222137f, -120.049866f, 229064864.0f, -229064752.0f},
                                 {3.47222137f, -120.049866f, 229064864.0f, -229064752.0f}},
                                {-1.9366873, -1.9366873, 0, 0.495727198},
                                {-8.67897734, 8.67897734, 0, 0},
                                false};

// A = diag(.2, .3, .5, .7, .8, .8000001).
inline const Case deadbeat_6 = {
    "deadbeat_order_6",
    6,
    {{0.21185185f, -0.364499986f, 14.4675875f, -294.122162f, 488671648.0f, -488671392.0f},
     {0.0118518481f, -0.0644999743f, 14.4675875f, -294.122162f, 488671648.0f, -488671392.0f},
     {0.0118518481f, -0.364499986f, 14.9675875f, -294.122162f, 488671648.0f, -488671392.0f},
     {0.0118518481f, -0.364499986f, 14.4675875f, -293.42215f, 488671648.0f, -488671392.0f},
     {0.0118518481f, -0.364499986f, 14.4675875f, -294.122162f, 488671648.0f, -488671392.0f},
     {0.0118518481f, -0.364499986f, 14.4675875f, -294.122162f, 488671648.0f, -488671392.0f}},
    {-11.6499827, -11.6499827, 0, 0.1999935, 0.300240595, 0.49252104},
    {-6.78692648, 6.78692648, 0, 0, 0, 0},
    false};

// Far from normal: its exact eigenvalues (the QR iteration in 100-digit arithmetic on the
// stored elements) are .75 twice, .5400451 and .4307366 +- j .2336668; the values of double
// and the roots of the characteristic polynomial rounded to double are far off.
inline const Case undetermined_5 = {
    "placement_order_5_double_pole",
    5,
    {{-1031459.31f, 1214679.0f, -183219.031f, 1.12465799f, -6.81073107e-06f},
     {-1031460.06f, 1214679.75f, -183219.031f, 1.12465799f, -6.81073107e-06f},
     {-1031460.06f, 1214679.0f, -183218.281f, 1.12465799f, -6.81073107e-06f},
     {-1031460.06f, 1214679.0f, -183219.031f, 0.20526135f, -6.81073107e-06f},
     {-1031460.06f, 1214679.0f, -183219.031f, 1.12465799f, 0.540006876f}},
    {0.75, 0.75, 0.5400450534, 0.4307365861, 0.4307365861},
    {0, 0, 0, 0.2336668333, -0.2336668333},
    false};

}  // namespace non_normal
