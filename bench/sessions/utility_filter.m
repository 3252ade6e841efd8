% utility_filter.m - the job of utility_filter.script done by GNU Octave, for
% bench/time_sessions.sh: the response of the 4th-order low-pass filter at the 57
% frequencies of the two-decade grid from w0 = .03 rad/s (T = 1 s), written with csvwrite.
b = [.002 .008 .012 .008 .002];            % descending powers of z
a = [1 -2.8 3.26 -1.852 .4453];
g = [1:.1:2, 2.25:.25:3, 3.5:.5:10];
g = [g, 10 * g(2:end)];
w = .03 * g;
H = freqz(b, a, w * 1);                    % w*T in rad/sample
mag = abs(H);
csvwrite('lowpass_octave.txt', [w(:), mag(:), 20 * log10(mag(:)), angle(H(:)) * 180 / pi]);
